#pragma once

#include <QFont>
#include <QString>

namespace vexa {

/// A font of `face` whose character cell (ascent + descent) is at most `cellHeight` pixels, the
/// way font heights are given in the skin and the controls. Fonts are made once per face, height
/// and weight and then reused.
QFont fontWithCellHeight(const QString& face, int cellHeight, int weight = 400);

} // namespace vexa
