#pragma once

#include <QString>

// Makes the program look as it does on a Japanese desktop whatever the locale of this one: Qt's
// own texts (the buttons of the question boxes, the file and font choosers) in Japanese, the
// Windows font names mapped to Japanese faces, and the program's own texts in one Japanese face,
// so that a sentence does not mix a Latin face with the face of its kana. Returns false when
// Qt's Japanese translations are not installed (the standard texts then stay English). Call
// once after the application object exists.
bool UseJapaneseDesktop();

// The face for the program's texts: the desktop's own when it has Japanese glyphs, else the
// installed Japanese face (IPAGothic when present).
QString JapaneseTextFace();
