#pragma once

/// Marks a text of the core that the window shows to the user. The core stays free of Qt, so the
/// text is an English source text here; lupdate collects it under `context` (it takes this macro
/// for QT_TRANSLATE_NOOP) and the window shows QCoreApplication::translate(context, text).
#define VEXA_TRANSLATABLE(context, text) text
