// varomet-formulas FOLDER: draws the formula pictures of the GRR report (PNG for the screen, SVG
// for print) into FOLDER. The pictures in resources/formulas are made by it.
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <vector>

namespace {
// A run of text: `bars` overlines (1 for a mean, 2 for the mean of means), `sub` lowered and
// smaller, `sup` raised and smaller, `root` under a radical sign up to the run marked `endRoot`.
struct Run {
  QString text;
  int bars = 0;
  bool sub = false, sup = false, root = false, endRoot = false;
};

struct Formula {
  const char *name;
  std::vector<Run> runs;
};

Run T(const char *t) { return Run{QString::fromUtf8(t)}; }
Run Bar(const char *t, int bars = 1) { return Run{QString::fromUtf8(t), bars}; }
Run Sub(const char *t) { return Run{QString::fromUtf8(t), 0, true}; }
Run Sup(const char *t) { return Run{QString::fromUtf8(t), 0, false, true}; }
Run RootStart() { return Run{QString(), 0, false, false, true}; }
Run RootEnd() { return Run{QString(), 0, false, false, false, true}; }

const std::vector<Formula> &Formulas() {
  static const std::vector<Formula> f = {
      {"R", {Bar("R", 2)}},
      {"XDiff", {Bar("X"), Sub("DIFF")}},
      {"Rp", {T("R"), Sub("p")}},
      {"EV", {T("EV = "), Bar("R", 2), T(" × K"), Sub("1")}},
      {"K1", {T("K"), Sub("1")}},
      {"AV",
       {T("AV = "), RootStart(), T("("), Bar("X"), Sub("DIFF"), T(" × K"), Sub("2"), T(")"), Sup("2"),
        T(" − EV"), Sup("2"), T(" / (n·r)"), RootEnd()}},
      {"K2", {T("K"), Sub("2")}},
      {"RnR", {T("R&R = "), RootStart(), T("EV"), Sup("2"), T(" + AV"), Sup("2"), RootEnd()}},
      {"K3", {T("K"), Sub("3")}},
      {"PV", {T("PV = R"), Sub("p"), T(" × K"), Sub("3")}},
      {"TV", {T("TV = "), RootStart(), T("R&R"), Sup("2"), T(" + PV"), Sup("2"), RootEnd()}},
  };
  return f;
}

// Lays out and, with a painter, draws the formula; returns its size.
QSizeF Draw(const Formula &f, QPainter *p) {
  QFont base(QStringLiteral("DejaVu Serif"));
  base.setPixelSize(15);
  QFont small = base;
  small.setPixelSize(10);
  const QFontMetricsF fm(base), fs(small);
  const double baseline = 8 + fm.ascent(), pad = 4;
  double x = pad, rootX = -1;
  for (const Run &r : f.runs) {
    if (r.root) {
      rootX = x;
      x += fm.horizontalAdvance(QStringLiteral("√")) + 1;
      continue;
    }
    if (r.endRoot) {
      if (p && rootX >= 0) {
        p->setFont(base);
        p->drawText(QPointF(rootX, baseline), QStringLiteral("√"));
        const double top = baseline - fm.ascent() + 1;
        p->drawLine(QPointF(rootX + fm.horizontalAdvance(QStringLiteral("√")) - 0.5, top),
                    QPointF(x + 1, top));
      }
      x += 3;
      continue;
    }
    const QFont &font = r.sub || r.sup ? small : base;
    const QFontMetricsF &m = r.sub || r.sup ? fs : fm;
    const double y = r.sub ? baseline + 4 : r.sup ? baseline - 7 : baseline;
    const double w = m.horizontalAdvance(r.text);
    if (p) {
      p->setFont(font);
      p->drawText(QPointF(x, y), r.text);
      for (int b = 0; b < r.bars; ++b) {
        const double by = y - m.capHeight() - 2 - 3 * b;
        p->drawLine(QPointF(x + 1, by), QPointF(x + w - 1, by));
      }
    }
    x += w;
  }
  return QSizeF(std::ceil(x + pad), std::ceil(baseline + fm.descent() + 6));
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: varomet-formulas FOLDER\n");
    return 1;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists() && !QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "varomet-formulas: cannot make %s\n", argv[1]);
    return 1;
  }
  for (const Formula &f : Formulas()) {
    const QSize size = Draw(f, nullptr).toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(0, 0, 128), 1));
      Draw(f, &p);
    }
    const QString base = dir.filePath(QString::fromLatin1(f.name));
    if (!image.save(base + ".png")) {
      std::fprintf(stderr, "varomet-formulas: cannot write %s.png\n", f.name);
      return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(base + ".svg");
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromLatin1(f.name));
    QPainter p(&svg);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    Draw(f, &p);
  }
  return 0;
}
