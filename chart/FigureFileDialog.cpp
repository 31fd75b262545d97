/*
 * Sets up a save dialog for chart figures. Its name filters and default suffix come from
 * TChartFigure. A folder shared by all the dialogs remembers where the last accepted figure went.
 * File types are shown from their suffix alone.
 */
#include "FigureFileDialog.h"

#include "ChartFigure.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Reports a file's type from its suffix in capitals, and a directory as "Folder".
class TSuffixIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? TFigureFileDialog::tr("Folder") : info.suffix().toUpper();
    }
};

// Expects a lower-case suffix; figureFile lowers it before calling.
bool isFigureSuffix(const QString& suffix)
{
    return suffix == QLatin1String("png") || suffix == QLatin1String("svg") || suffix == QLatin1String("pdf");
}

} // namespace

TFigureFileDialog::TFigureFileDialog(QWidget* parent, const QString& suggestion)
    : QFileDialog(parent, tr("Save the chart as a figure"))
{
    setObjectName(QStringLiteral("SaveFigureDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Not owned by the dialog, and used by its model's thread until the model has gone.
    static TSuffixIconProvider icons;
    setIconProvider(&icons);
    setNameFilters(TChartFigure::fileFilters().split(QStringLiteral(";;")));
    // A name typed without a suffix takes the filter's, before the question about overwriting.
    setDefaultSuffix(TChartFigure::suffixOfFilter(selectedNameFilter()));
    // Keeps the default suffix in step with whichever filter the user picks.
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { setDefaultSuffix(TChartFigure::suffixOfFilter(filter)); });
    // If no folder is remembered, or the remembered one was removed, the dialog uses the pictures
    // folder, or the home folder when that does not exist.
    if (lastFolder().isEmpty() || !QDir(lastFolder()).exists()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        lastFolder() = QDir(pictures).exists() ? pictures : QDir::homePath();
    }
    setDirectory(lastFolder());
    // The suggestion is selected in the chosen folder, ready to be edited.
    selectFile(suggestion);
}

QString TFigureFileDialog::figureFile() const
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return {};
    QString file = files.first();
    // Example with the PNG filter: "map" becomes "map.png", "map.PNG" is kept, and "map.txt"
    // becomes "map.txt.png".
    if (!isFigureSuffix(QFileInfo(file).suffix().toLower()))
        file += QLatin1Char('.') + TChartFigure::suffixOfFilter(selectedNameFilter());
    return file;
}

void TFigureFileDialog::accept()
{
    QFileDialog::accept();
    // QFileDialog::accept can return without accepting, so the folder is only remembered after a
    // real acceptance.
    if (result() == QDialog::Accepted)
        lastFolder() = QFileInfo(figureFile()).absolutePath();
}

// A function-local static shared by every dialog in the process; it starts empty.
QString& TFigureFileDialog::lastFolder()
{
    static QString folder;
    return folder;
}
