#pragma once

#include <QFileDialog>

// Asks where a figure goes: PNG, SVG or PDF, starting in the folder of the last figure saved
// (at first the pictures folder). It tells file types by their suffix, so that showing a folder
// reads none of its files.
class TFigureFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // `suggestion` is a file name for the chosen folder.
    TFigureFileDialog(QWidget* parent, const QString& suggestion);

    // The chosen file, with the suffix of the chosen filter when it has none of the three.
    QString figureFile() const;

    void accept() override;

private:
    static QString& lastFolder();
};
