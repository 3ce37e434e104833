#pragma once

#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "families/digico/widgets/DiGiCoWidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <optional>

namespace kestrin {

// The shared half of the DiGiCo text handlers: each console delivery is
// turned into the kind's text, drawn only when it changed; the placeholder
// while the connection is unassigned or disabled. A reconfiguration shows
// the waiting text until the connection's next delivery. Widget handler
// queue after construction.
template <class V>
class DiGiCoTextHandler : public CueRecordTextHandler<V, DiGiCoConsole>, public WidgetDiGiCoHandler {
public:
    using Base = CueRecordTextHandler<V, DiGiCoConsole>;
    using Base::Base;

    QUuid digicoConnectionId() const override { return this->connectionId().value_or(QUuid()); }
    void update(const DiGiCoConsole& console) override { show(console); }

protected:
    virtual QString fallback() const = 0;

private:
    void show(const DiGiCoConsole& console) {
        const QString text = fillOrFallback(
            this->formatter().compiled(), [&](int number) { return this->componentValue(number, console); }, fallback());
        this->showData(WidgetHandlerTextFormatter::shown(text));
    }
};

class DiGiCoChannelWidgetHandler : public DiGiCoTextHandler<DiGiCoChannelChoice> {
public:
    using DiGiCoTextHandler::DiGiCoTextHandler;
    bool isAffected(const DiGiCoStateKeys& keys) const override { return keys.count(values().key()) > 0; }
    std::optional<QString> componentValue(int rawValue, const DiGiCoConsole& console) const override;

protected:
    QString fallback() const override;
};

class DiGiCoInfoWidgetHandler : public DiGiCoTextHandler<CueNoValues> {
public:
    using DiGiCoTextHandler::DiGiCoTextHandler;
    bool isAffected(const DiGiCoStateKeys& keys) const override {
        return keys.count(DiGiCoStateKey::console()) || keys.count(DiGiCoStateKey::session());
    }
    std::optional<QString> componentValue(int rawValue, const DiGiCoConsole& console) const override;

protected:
    QString fallback() const override;
};

// The console's snapshot number (hundredths) with two decimals in the current locale.
QString snapshotNumberText(std::int64_t number);

class DiGiCoSnapshotWidgetHandler : public DiGiCoTextHandler<CueNoValues> {
public:
    using DiGiCoTextHandler::DiGiCoTextHandler;
    bool isAffected(const DiGiCoStateKeys& keys) const override { return keys.count(DiGiCoStateKey::snapshot()) > 0; }
    std::optional<QString> componentValue(int rawValue, const DiGiCoConsole& console) const override;

protected:
    QString fallback() const override;
};

} // namespace kestrin
