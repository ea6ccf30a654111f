#include "mp3core/StreamStart.h"

namespace mp3core {

StreamStart FindStreamStart(FrameReader& reader)
{
    StreamStart start;
    reader.SkipId3v2Tags();
    start.soundFrom = reader.Position();
    if (reader.AtEnd()) {
        start.problem = StartProblem::NothingAfterTags;
        return start;
    }
    start.first = reader.Next(nullptr);
    if (start.first) {
        // A Xing/Info frame holds no sound: the frame after it is the first.
        if (const auto tag = ParseInfoTag(start.first->bytes, start.first->header)) {
            start.info = *tag;
            const FrameHeader tagFrame = start.first->header;
            start.first = reader.Next(&tagFrame);
        }
    } else if (reader.GaveUp()) {
        start.problem = StartProblem::TooFarIn;
        return start;
    }
    if (!start.first)
        start.problem = StartProblem::NoFrames;
    return start;
}

}  // namespace mp3core
