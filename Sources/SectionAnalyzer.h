// The section's include/exclude flag, shown by check marks in the Section
// menu. Whoever measures the section listens for its changes.
#pragma once

#include <functional>

class SectionAnalyzer {
public:
    SectionAnalyzer() = default;

    bool GetIncludeSection() const { return includeSection; }
    void IncludeSection() { SetIncludeSection(true); }
    void ExcludeSection() { SetIncludeSection(false); }
    // Called after every change of the flag; empty for none.
    void SetChangedListener(std::function<void()> listener) { changedListener = std::move(listener); }

private:
    void SetIncludeSection(bool include) {
        if (include == includeSection) return;
        includeSection = include;
        if (changedListener) changedListener();
    }

    bool includeSection = true;
    std::function<void()> changedListener;
};
