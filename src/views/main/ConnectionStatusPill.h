#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

namespace kestrin {

// The small capsule of a status row: one colour, or two stacked halves when
// a connection's control link reports another status than its main link.
class ConnectionStatusPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 4;
    static constexpr int height = 20;
    static constexpr int gap = 2;

    explicit ConnectionStatusPill(QWidget* parent = nullptr);

    const std::vector<QColor>& colors() const { return colors_; }
    void setColors(std::vector<QColor> colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QColor> colors_;
};

} // namespace kestrin
