#include "player/ShowPlan.h"

#include <algorithm>

namespace player {

std::optional<media::MediaBody> ShowPlan::PictureBody(const std::string& name) const
{
    const auto& names = settings.Pictures;
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return std::nullopt;
    return pictures[static_cast<std::size_t>(it - names.begin())];
}

ShowPlan PlanShow(const media::MediaIndex& index, const std::vector<std::vector<std::uint8_t>>& heads,
                  std::span<const std::uint8_t> soundHead)
{
    const media::MediaSettings& s = index.settings;
    ShowPlan plan;
    plan.settings.InOrder = s.inOrder;
    plan.settings.OriginalSize = s.originalSize;
    plan.settings.BackgroundColor = s.backgroundColor;
    plan.settings.IntervalSeconds = s.intervalSeconds;
    plan.settings.Transitions = preview::PreviewSettings::TransitionsFromFlagOrder(s.transitions);
    for (std::size_t i = 0; i < index.pictures.size(); ++i) {
        const media::MediaBody& body = index.pictures[i];
        const std::span<const std::uint8_t> head =
            i < heads.size() ? std::span<const std::uint8_t>(heads[i]) : std::span<const std::uint8_t>();
        // Whatever is no JPEG is read as a BMP, as the renderer reads files.
        const media::MediaKind kind = media::SniffMediaKind(head, body.sourcePath);
        const std::string_view ext =
            media::ExtensionOf(kind == media::MediaKind::Jpeg ? kind : media::MediaKind::Bitmap);
        plan.settings.Pictures.push_back(std::to_string(i + 1) + std::string(ext));
        plan.pictures.push_back(body);
    }
    if (index.sound) {
        plan.sound = index.sound;
        plan.soundKind = media::SniffMediaKind(soundHead, index.sound->sourcePath);
    }
    return plan;
}

std::string ShowSummary(const media::MediaIndex& index)
{
    const media::MediaSettings& s = index.settings;
    const auto ticked = std::count(s.transitions.begin(), s.transitions.end(), true);
    std::string text = s.saverName.empty() ? std::string("Screen Saver") : s.saverName;
    text += "\n\n";
    text += std::to_string(index.pictures.size()) + (index.pictures.size() == 1 ? " picture" : " pictures");
    text += s.inOrder ? ", shown in list order" : ", shown at random";
    text += s.originalSize ? ", at their own size" : ", fitted to the screen";
    text +=
        ".\nA new picture every " + std::to_string(std::max<std::int32_t>(s.intervalSeconds, 0)) + " seconds, with ";
    text += std::to_string(ticked) + " of " + std::to_string(media::kMediaTransitionCount) + " transitions.\n";
    text += index.sound ? "With sound.\n" : "Without sound.\n";
    if (!s.authorUrl.empty())
        text += "\n" + s.authorUrl;
    if (!s.company.empty())
        text += "\n" + s.company;
    if (!s.copyright.empty())
        text += "\n" + s.copyright;
    return text;
}

}  // namespace player
