#pragma once

#include <QToolBar>

class QToolButton;

namespace ui {

// A fixed tool bar of flat picture buttons with an etched line along its top and bottom edges.
class EdgeToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit EdgeToolBar(QWidget* parent = nullptr);

    static constexpr int EdgeWidth = 2;
    static constexpr int ButtonWidth = 23;
    static constexpr int ButtonHeight = 22;
    static constexpr int SeparatorWidth = 8;

    // A picture button of `action` named `name`, which takes no focus.
    QToolButton* addActionButton(QAction* action, const QString& name);
    // A gap of SeparatorWidth pixels with an etched line, named `name`.
    QWidget* addSeparatorWidget(const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeButtons();
};

} // namespace ui
