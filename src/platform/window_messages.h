#pragma once

#include <cstdint>

namespace vexa {

// The numbers of the window messages the program's windows exchange. They keep the values the
// windows of the program have always used, so that traces and the main window's dispatch read alike.
constexpr uint32_t WM_COMMAND = 0x111;
constexpr uint32_t WM_TIMER = 0x113;
constexpr uint32_t WM_MOUSEMOVE = 0x200;
constexpr uint32_t WM_LBUTTONUP = 0x202;

constexpr uint32_t WM_HOOK_KEY = 0x40A;
constexpr uint32_t WM_SLIDER_CHANGED = 0x446;
constexpr uint32_t WM_LIGHT_PREVIEW = 0x447;
constexpr uint32_t WM_DRAG_BEGIN = 0x4E2;
constexpr uint32_t WM_DRAG_FEEDBACK = 0x4E3;
constexpr uint32_t WM_DRAG_END = 0x4E4;
constexpr uint32_t WM_SUBMENU_CHOSEN = 0x500;
constexpr uint32_t WM_BMPMENU_CHOSEN = 0x501;
constexpr uint32_t WM_DROP_VALUE = 0x591;
constexpr uint32_t WM_DROP_ENTER = 0xBB8;
constexpr uint32_t WM_DROP_OVER = 0xBB9;
constexpr uint32_t WM_DROP_DROP = 0xBBA;
constexpr uint32_t WM_DROP_DROPEX = 0xBBB;
constexpr uint32_t WM_DROP_LEAVE = 0xBBC;
constexpr uint32_t WM_HOOK_MOUSE = 0x1401;
constexpr uint32_t WM_SERVICE_DATA = 0x2416;
constexpr uint32_t WM_LIST_RCLICK = 0x3400;
constexpr uint32_t WM_LIST_CLICK = 0x3401;
constexpr uint32_t WM_DELAY_EDITED = 0x3402;
constexpr uint32_t WM_MACRO_CHOSEN = 0x3414;

// Key-state flags of mouse messages and drop records.
constexpr uint32_t MK_LBUTTON = 0x1;
constexpr uint32_t MK_RBUTTON = 0x2;
constexpr uint32_t MK_SHIFT = 0x4;
constexpr uint32_t MK_CONTROL = 0x8;
constexpr uint32_t MK_MBUTTON = 0x10;

// Drop effects.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;

// Results of the modal dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

} // namespace vexa
