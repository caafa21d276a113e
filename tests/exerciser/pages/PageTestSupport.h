#pragma once
// A spy command sink and small helpers that act on a page model as the
// widgets do: type a text and leave the edit, choose a list entry.

#include "exerciser/pages/MasterPage.h"
#include "exerciser/pages/PageModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pagetest {

struct SpySink : exer::pages::IPageSink {
    std::vector<std::string> lines;
    std::vector<std::pair<std::uint32_t, std::string>> steps;
    std::vector<std::string> messages;   // "caption|text"
    void ExecuteCommandLine(const std::string& line) override { lines.push_back(line); }
    void SendStepCommand(std::uint32_t code, const std::string& text) override { steps.emplace_back(code, text); }
    void ShowMessage(const std::string& text, const std::string& caption, unsigned) override {
        messages.push_back(caption + "|" + text);
    }
    std::string Last() const { return lines.empty() ? std::string("<none>") : lines.back(); }
};

inline void Type(exer::pages::PageModel& p, int id, const std::string& text) {
    p.C(id).text = text;
    p.OnTextChanged(id);
    p.OnKillFocus(id);
}

inline void Choose(exer::pages::PageModel& p, int id, int index) {
    p.C(id).sel = index;
    p.OnSelChange(id);
}

struct MasterFixture {
    SpySink spy;
    std::unique_ptr<exer::pages::MasterPage> page;
};

// A master page of the kind as a sheet for the bus would build it.
inline std::unique_ptr<exer::pages::MasterPage> MakeMaster(std::uint32_t kind, exer::pages::MasterBus bus,
                                                            SpySink& spy, bool allow8 = true, bool small = false) {
    exer::pages::MasterSheetMode mode;
    mode.busType = bus.busType;
    mode.host = bus.host;
    mode.allow8 = allow8;
    mode.smallMemory = small;
    for (const exer::pages::MasterPagePlan& plan : exer::pages::PlanMasterSheet(mode)) {
        if (plan.descriptor.kind != kind) continue;
        auto page = std::make_unique<exer::pages::MasterPage>(plan.descriptor, *plan.defaults, plan.allow8, plan.addr64,
                                                              plan.smallMemory);
        page->SetBusSource([bus] { return bus; });
        page->SetSink(&spy);
        page->OnInitDialog();
        return page;
    }
    return nullptr;
}

} // namespace pagetest
