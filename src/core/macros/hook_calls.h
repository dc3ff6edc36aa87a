#pragma once

namespace vexa {

/// The six exports of the hook library as the recorder calls them. Whoever implements this decides
/// where the library's reports go; an export the library lacks makes its call do nothing.
class HookCalls {
public:
    virtual ~HookCalls() = default;
    virtual void installHook() = 0;
    virtual void installMouseHook() = 0;
    virtual void enableHook(int on) = 0;
    virtual void enableMouseHook(int on) = 0;
    virtual void removeHook() = 0;
    virtual void removeMouseHook() = 0;
};

} // namespace vexa
