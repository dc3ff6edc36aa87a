// SPDX-License-Identifier: GPL-3.0-or-later
// Any sequence of editor operations with any indices keeps the macro's invariant: count within
// 0..1000, nothing in use after count, and moves only where a partner allows them.
#include "core/macros/macro_compile.h"
#include "core/macros/macro_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace vexa;

struct Input {
    const uint8_t* data;
    size_t size;

    uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    int index() { return static_cast<int>((byte() << 8 | byte()) % (kMacroEvents + 4)) - 2; }
    MacroEvent event()
    {
        const uint8_t kind = byte();
        const uint32_t code = kind % 4 == 0 ? kMacroDelayCode : byte();
        return { static_cast<int32_t>(kind % 4 == 0 ? byte() : kind % 3), code };
    }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkInvariant(const CurrentMacro& macro)
{
    check(macro.count >= 0 && macro.count <= kMacroEvents);
    for (int i = macro.count; i < kMacroEvents; ++i)
        check(macro.events[i] == MacroEvent {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in { data, size };
    CurrentMacro macro;
    while (in.size > 0) {
        const uint8_t op = in.byte() % 8;
        switch (op) {
        case 0:
            macro.appendEvent(in.event());
            break;
        case 1: {
            const int repeat = in.byte();
            for (int r = 0; r < repeat * 4; ++r)
                macro.appendEvent(in.event());
            break;
        }
        case 2:
            macro.insertEventAfter(in.index(), in.event());
            break;
        case 3:
            macro.deleteEvent(in.index());
            break;
        case 4: {
            const int i = in.index();
            const int partner = macro.findPartner(i);
            check(partner == -1 || (partner >= 0 && partner < macro.count && partner != i));
            if (macro.canMoveUp(i)) {
                check(i - 1 != partner); // a move never passes the partner
                check(macro.swapEvents(i, i - 1));
            }
            break;
        }
        case 5: {
            const int i = in.index();
            if (macro.canMoveDown(i)) {
                check(i + 1 != macro.findPartner(i));
                check(macro.swapEvents(i, i + 1));
            }
            break;
        }
        case 6:
            macro.countLoadedEvents();
            break;
        case 7:
            for (int i = 0; i < macro.count; ++i) {
                const KeyInfoStep step = compileStep(macro.events[i]);
                check(step.type >= KEYSTEP_KEY_DOWN && step.type <= KEYSTEP_DELAY);
            }
            break;
        }
        checkInvariant(macro);
    }
    return 0;
}
