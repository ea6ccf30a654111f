// ShowPlan.h - a media file's show as the renderer takes it.
//   ShowPlan        : the renderer's settings, with a name per picture that
//                     leads back to its body, and the sound's body
//   PlanShow        : the plan from a media file's index and the first bytes
//                     of its bodies
//   ShowSummary     : the settings and author texts in words, for the
//                     settings window
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/MediaFile.h"
#include "media/MediaKind.h"
#include "preview/PreviewSettings.h"

namespace player {

struct ShowPlan {
    preview::PreviewSettings settings;       // Pictures holds the names below, in list order
    std::vector<media::MediaBody> pictures;  // the body of settings.Pictures[i]
    std::optional<media::MediaBody> sound;   // none: the show is silent
    media::MediaKind soundKind = media::MediaKind::Unknown;

    // The body a picture name stands for; none for a name not of this plan.
    std::optional<media::MediaBody> PictureBody(const std::string& name) const;
};

// `heads` holds the first bytes of each picture body, in the index's order
// (fewer, or empty ones, fall back to the stored names); `soundHead` those of
// the sound. A picture is named "<number><extension>" after the kind its
// bytes show, so the renderer decodes it as what it is.
ShowPlan PlanShow(const media::MediaIndex& index, const std::vector<std::vector<std::uint8_t>>& heads,
                  std::span<const std::uint8_t> soundHead);

// Several lines: the name, the pictures and how they are shown, the sound,
// then the author's address, company and copyright.
std::string ShowSummary(const media::MediaIndex& index);

}  // namespace player
