#pragma once
// What the timeline panel shows of an authored clip composite: its tag tracks and event markers as
// the plain data the panel draws (engine/app/editor/tag_track_drawing.h).

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "engine/app/editor/tag_track_drawing.h"

namespace zuv_tool {

// The composite's authored (not generated) data on its primary clip's time line, in this row order:
// require tracks ("Require <tag name>"), favour tracks ("Favour <tag name>"), the generic tracks
// present (by their names; a float track labels each range with its value, e.g. "0.5"), then the
// user tracks (float ones labelled likewise). One marker row per event marker, named by its event
// ("event <id>" without a name, "no event" when detached), at the end of each of its actions: the
// first at EventTime (the contact), each next one an action's length later. Ranges and times are
// seconds as stored. clipName is the primary clip's name (the composite's without one), clipLength
// the primary clip's length (0 without one); no playhead.
engine::gui::TagTimelineData CompositeTimeline(const ZuvEditor::ZuvAnimationClipComposite& composite);

}  // namespace zuv_tool
