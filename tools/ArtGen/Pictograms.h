// The small pictures of the management program's buttons and trees, each
// drawn in a 16 x 16 box of design units that the caller scales to its cell.
#pragma once

#include <QColor>

class QPainter;

enum class Pictogram {
    // Main toolbar: the five gallery views, then the item and query commands.
    LargeThumbnails,
    SmallThumbnails,
    Icons,
    List,
    Details,
    Add,
    Delete,
    Copy,
    Query,
    Options,
    // Project Window toolbar.
    Play,
    Stop,
    SpeechTest,
    BlinkTest,
    HeadMotionTest,
    Mute,
    SoundOn,
    Volume,
    // The lock buttons: open and shut.
    LockOpen,
    LockShut,
    // File Content tree and gallery items.
    Element,
    GroupClosed,
    GroupOpen,
    FlagOff,
    Information,
    HeadItem,
    AnimationItem,
    LinkHand,
};

// Hot pictures are the lit state under the mouse: the same drawing in
// brighter colours.
void DrawPictogram(QPainter& painter, Pictogram picture, bool hot);

// The colour of a part, plain or lit.
QColor Tone(QColor plain, bool hot);
