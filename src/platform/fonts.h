#pragma once

#include <QFont>
#include <QString>

namespace vexa {

/// A font of `face` whose character cell (ascent + descent) is at most `cellHeight` pixels, the
/// way font heights are given in the skin and the controls. Fonts are made once per face, height
/// and weight and then reused.
QFont fontWithCellHeight(const QString& face, int cellHeight, int weight = 400);

/// Makes `face` (the face the skin names) the one every caption, list row and dialog of the
/// application is drawn in; an empty face leaves each control its own.
void useSkinFace(const QString& face);

/// The skin's face where it names one, else `ownFace`, the face a control uses without a skin's.
QString captionFace(const QString& ownFace);

} // namespace vexa
