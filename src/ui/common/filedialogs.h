#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// File dialogs over filter lists of "description|pattern" entries separated by ",".
QString FilterListToQt(const QString &filterText);
bool OpenFileDialog(const QString &filterText, const QString &initialFolder, const QString &defaultName,
                    QString &path, QWidget *parent = nullptr);
bool SaveFileDialog(const QString &filterText, const QString &initialFolder, const QString &defaultName,
                    QString &path, QWidget *parent = nullptr);
bool OpenFilesDialog(const QString &filterText, const QString &initialFolder, QStringList &paths,
                     QWidget *parent = nullptr);
QString BrowseForFolder(const QString &title, QWidget *parent = nullptr);
