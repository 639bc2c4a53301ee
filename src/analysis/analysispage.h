#pragma once
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>

#include "compute/resulttext.h"

class QObject;
class TChartPage;

// Drawing steps the analysis objects share.

// Clears the page for a new graph: the caption as a plain, left-aligned title; the key as hint.
void StartGraphPage(TChartPage &page, const QString &key, const QString &caption);
// Double-clicking the page's title asks for a new one (while `owner` lives).
QMetaObject::Connection PromptForTitleOnDoubleClick(TChartPage *page, QObject *owner);
// Disconnects the connections to an earlier page and forgets them.
void DropHooks(QList<QMetaObject::Connection> &hooks);

// A number that can be drawn: neither missing nor infinite.
bool IsDrawable(double v);
// A line of the given width at any zoom.
QPen CosmeticPen(const QColor &c, Qt::PenStyle style, double width = 1);
