/*
 * Keeps a page's controls, their list items and selections, and turns list texts and arguments
 * into the forms pages use. Methods that look a control up by id need it added first, as the
 * lookup throws for an unknown id.
 */
#include "exerciser/pages/PageModel.h"

namespace exer::pages {

void PageModel::Select(int id, int index) {
    Control& c = C(id);
    c.sel = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
}

// Text after the last newline is dropped: "1\n2\n" gives two items, "1\n2" just one.
std::vector<std::string> SplitList(const char* text) {
    std::vector<std::string> items;
    if (!text) return items;
    std::string item;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            items.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    return items;
}

Control& PageModel::Add(int id, CtlKind kind, std::string text) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    // A repeated id keeps the existing control and its place in the order.
    auto [it, fresh] = controls_.emplace(id, std::move(c));
    if (fresh) order_.push_back(id);
    return it->second;
}

void PageModel::SetItems(int id, const char* listText) { SetItems(id, SplitList(listText)); }

void PageModel::SetItems(int id, std::vector<std::string> items) {
    Control& c = C(id);
    c.items = std::move(items);
    if (c.sel >= static_cast<int>(c.items.size())) c.sel = -1;
}

std::string JoinDropping(const std::vector<std::string>& args, const std::vector<bool>& drop) {
    // The first argument always stays: a, b, c with drop false, true, true gives "a".
    std::size_t n = args.size();
    while (n > 1 && n - 1 < drop.size() && drop[n - 1]) --n;
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) line += ' ';
        line += args[i];
    }
    return line;
}

} // namespace exer::pages
