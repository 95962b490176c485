#pragma once

// Touch feedback. The desktop has none, so the default is a no-op; tests install a recorder.

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void selectionClick() {}
    virtual void lightImpact() {}
    virtual void mediumImpact() {}
    virtual void heavyImpact() {}

    // The installed implementation (a no-op until one is set).
    static Haptics& instance();
    // Installs `h` (not owned; nullptr restores the no-op).
    static void set(Haptics* h);
};
