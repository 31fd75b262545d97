#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace ui {

// Tabs drawn as flat buttons: the selected tab is a pressed button, the others are flat and
// raise under the mouse.
class FlatTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit FlatTabBar(QWidget* parent = nullptr);

    int tabHeight() const { return m_tabHeight; }
    void setTabHeight(int height);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tabHeight = 24;
};

// A page control without a frame around its pages, whose tabs are flat buttons.
class FlatPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit FlatPageControl(QWidget* parent = nullptr);
};

} // namespace ui
