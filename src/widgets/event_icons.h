#pragma once

#include <QImage>

namespace vexa {

/// The 12 x 12 row icon with this resource number (kBmpEventUp, _DOWN, _DELAY: white and grey on
/// black, drawn once); the empty image for any other number.
const QImage& eventIcon(int resource);

} // namespace vexa
