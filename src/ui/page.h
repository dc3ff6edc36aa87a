#pragma once

namespace vexa {

/// The main window's three pages, each chosen by its tab.
enum class Page { Keys, Lighting, Statistics };

} // namespace vexa
