#pragma once

#include "foundation/AppSymbol.h"
#include "views/forms/FormRow.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QString>
#include <QVBoxLayout>

#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

// The sections an editor stacks in its column and the rows it keeps under a
// key, so that the editor (and its tests) can find a row again. Main thread.
class KeyedEditorSections {
public:
    // A new section at the end of column, a child of owner.
    FormSection* section(const QString& title, QVBoxLayout* column, QWidget* owner) {
        auto* s = new FormSection(title, owner);
        column->addWidget(s);
        sections_.push_back(s);
        return s;
    }
    // The same, its header led by a symbol.
    FormSection* section(AppSymbol symbol, const QString& title, QVBoxLayout* column, QWidget* owner) {
        auto* s = section(title, column, owner);
        s->setHeaderSymbol(sectionSymbol(symbol, QSize(16, 16), *owner));
        s->setProperty("kestrinSymbol", QString::fromLatin1(systemName(symbol)));
        return s;
    }
    // Adds row to s under key; it shows the sources now and again on each
    // one's changed signal.
    template <class Sources, class Signal>
    void add(FormSection* s, const char* key, FormRow* row, const Sources& sources, Signal changed) {
        s->addRow(row);
        rows_.emplace_back(key, row);
        for (const auto& w : sources) row->refreshOn(w.get(), changed);
        row->refresh();
    }

    const std::vector<FormSection*>& sections() const { return sections_; }
    // Null for none.
    FormRow* row(const char* key) const {
        for (const auto& [k, row] : rows_)
            if (std::string_view(k) == key) return row;
        return nullptr;
    }

private:
    std::vector<FormSection*> sections_;
    std::vector<std::pair<const char*, FormRow*>> rows_;
};

} // namespace kestrin
