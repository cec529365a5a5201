#include "study/log_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <cmath>

#include "shell/settings/config_window.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/dataset_model.h"
#include "study/study_calendar.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/spoken_text.h"

namespace {

const char* const kTotalCaptions[] = {"已做习题\n（道次）", "做错习题\n（道次）", "综合成绩"};

// What a screen reader says before a total: the caption's first line.
QString SpokenCaption(int total) { return QString::fromUtf8(kTotalCaptions[total]).section(QLatin1Char('\n'), 0, 0); }

// Places of the controls in one of the two layouts.
struct LogLayout {
  QSize client;
  QRect grid;
  QRect calendar;
  int firstColumn;
  int captionTops[3];
  int captionHeights[3];
  int valueLeft;
  int valueTops[3];
  QSize valueSize;
  QRect settings;
  QRect close;
  QRect emblem;
};

// The calendar sits under the grid; the window grew by its height.
const LogLayout kDesigned{{758, 572}, {16, 42, 614, 380}, {16, 428, 614, 126}, 198, {110, 196, 282}, {28, 28, 14},
                          646, {148, 234, 306}, {88, 30}, {650, 470, 74, 31}, {650, 510, 74, 31},
                          {664, 404, 60, 58}};
// The emblem is kept inside the window (its designed left, 968, lies beyond the 934 edge).
const LogLayout kWide{{934, 720}, {20, 53, 773, 474}, {20, 536, 773, 166}, 252, {157, 243, 326}, {28, 28, 14},
                      812, {195, 276, 346}, {95, 34}, {812, 600, 95, 36}, {812, 648, 95, 36},
                      {832, 521, 64, 62}};

QPixmap ButtonPicture(const QString& symbol, const QSize& size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 2, -2, -2);
  QLinearGradient face(r.topLeft(), r.bottomLeft());
  face.setColorAt(0, QColor(92, 146, 210));
  face.setColorAt(1, QColor(36, 82, 142));
  p.setPen(QPen(QColor(22, 52, 96), 1.5));
  p.setBrush(face);
  p.drawRoundedRect(r, 8, 8);
  const QPointF c = r.center();
  const qreal s = std::min(r.width(), r.height()) * 0.28;
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  if (symbol == QLatin1String("gear")) {
    for (int i = 0; i < 8; ++i) {
      const qreal a = i * M_PI / 4;
      p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.75, c + QPointF(std::cos(a), std::sin(a)) * s * 1.1);
    }
    p.drawEllipse(c, s * 0.7, s * 0.7);
    p.drawEllipse(c, s * 0.25, s * 0.25);
  } else if (symbol == QLatin1String("cross")) {
    p.drawLine(c + QPointF(-s * 0.7, -s * 0.7), c + QPointF(s * 0.7, s * 0.7));
    p.drawLine(c + QPointF(s * 0.7, -s * 0.7), c + QPointF(-s * 0.7, s * 0.7));
  } else {  // a open book: the log itself
    QPainterPath book;
    book.moveTo(c + QPointF(0, -s * 0.6));
    book.quadTo(c + QPointF(-s * 0.6, -s * 0.9), c + QPointF(-s * 1.2, -s * 0.6));
    book.lineTo(c + QPointF(-s * 1.2, s * 0.8));
    book.quadTo(c + QPointF(-s * 0.6, s * 0.5), c + QPointF(0, s * 0.8));
    book.quadTo(c + QPointF(s * 0.6, s * 0.5), c + QPointF(s * 1.2, s * 0.8));
    book.lineTo(c + QPointF(s * 1.2, -s * 0.6));
    book.quadTo(c + QPointF(s * 0.6, -s * 0.9), c + QPointF(0, -s * 0.6));
    book.lineTo(c + QPointF(0, s * 0.8));
    p.drawPath(book);
  }
  return picture;
}

}  // namespace

QString LogTotals::score() const { return answers < 1 ? QStringLiteral("0") : FormatScore(answers, wrong); }

LogTotals ReadLogTotals(Bank& dm) {
  Dataset& q = dm.Cn1Query1;
  q.close();
  q.setSql(QStringLiteral("select sum(A2) as count_d1,sum(A3) as count_d2 from tab_rz "));
  q.open();
  LogTotals totals{q.integer(QStringLiteral("count_d1")), q.integer(QStringLiteral("count_d2"))};
  q.close();
  return totals;
}

LogWindow::LogWindow(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("LogWindow"));
  setWindowTitle(QStringLiteral("日志"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(14));
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("logGrid"));
  grid_->setAccessibleName(QStringLiteral("学习日志"));
  grid_->setFont(InterfaceFont(14));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setFont(InterfaceFont(14, true));
  grid_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #2f6db3; gridline-color: #c9d6e6; }"));
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  model_ = new DatasetModel(dm_.Cn1Table_rz,
                            {{QStringLiteral("A1"), QStringLiteral("日期")},
                             {QStringLiteral("B1"), QStringLiteral("做过题数")},
                             {QStringLiteral("B2"), QStringLiteral("做错题数")},
                             {QStringLiteral("A2"), QStringLiteral("做过道次")},
                             {QStringLiteral("A3"), QStringLiteral("做错道次")},
                             {QStringLiteral("D1"), QStringLiteral("总用时"), right},
                             {QStringLiteral("A4"), QStringLiteral("平均成绩"), right}},
                            this);
  grid_->setModel(model_);
  calendar_ = new StudyCalendarView(this);
  calendar_->setObjectName(QStringLiteral("studyCalendar"));

  for (int i = 0; i < 3; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(kTotalCaptions[i]), this);
    caption->setObjectName(QStringLiteral("totalCaption%1").arg(i + 1));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(InterfaceFont(13, true));
    caption->setStyleSheet(QStringLiteral("color: #1d3d66;"));
    auto* value = new QLabel(this);
    value->setObjectName(QStringLiteral("totalValue%1").arg(i + 1));
    value->setAlignment(Qt::AlignCenter);
    value->setFont(InterfaceFont(24, true));
    value->setStyleSheet(QStringLiteral("color: #b3261e; background: rgba(255,255,255,150); border: 1px solid #8aa4c8;"
                                        " border-radius: 4px;"));
    totalCaptions_.append(caption);
    totalValues_.append(value);
  }
  settingsButton_ = addPictureButton(QStringLiteral("settings"), QStringLiteral("设置"), QStringLiteral("gear"));
  emblemButton_ = addPictureButton(QStringLiteral("emblem"), QStringLiteral("学习日志"), QStringLiteral("book"));
  emblemButton_->setEnabled(false);
  closeButton_ = addPictureButton(QStringLiteral("close"), QStringLiteral("关闭"), QStringLiteral("cross"));
  connect(settingsButton_, &QPushButton::clicked, this, &LogWindow::openMusicSettings);
  connect(emblemButton_, &QPushButton::clicked, this, &QDialog::close);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
  FormCreate();
}

QPushButton* LogWindow::addPictureButton(const QString& name, const QString& accessible, const QString& symbol) {
  auto* b = new QPushButton(this);
  b->setObjectName(name);
  b->setAccessibleName(accessible);
  b->setToolTip(accessible);
  b->setProperty("symbol", symbol);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  return b;
}

void LogWindow::FormCreate() {
  Dataset& log = dm_.Cn1Table_rz;
  log.close();
  log.setIndexFieldNames(QStringLiteral("A1 DESC"));
  log.open();
  if (QGuiApplication::primaryScreen()->size().width() != 800) {
    grid_->setColumnWidth(0, 192);
    for (int c = 1; c < 7; ++c) grid_->setColumnWidth(c, 80);
  }
  const LogTotals totals = ReadLogTotals(dm_);
  const QString shown[] = {QString::number(totals.answers), QString::number(totals.wrong), totals.score()};
  for (int i = 0; i < 3; ++i) ShowSpokenText(totalValues_[i], shown[i], SpokenCaption(i));
  calendar_->setCalendar(BuildStudyCalendar(LoadAnswersByDay(dm_), AppClock::today()));
}

void LogWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (!event->spontaneous()) loadFromBank();
}

// The screen's own width chooses the layout, not the program's screen mode.
void LogWindow::loadFromBank() {
  wideLayout_ = QGuiApplication::primaryScreen()->size().width() != 800;
  const LogLayout& l = wideLayout_ ? kWide : kDesigned;
  setFixedSize(l.client);
  grid_->setGeometry(l.grid);
  calendar_->setGeometry(l.calendar);
  grid_->setColumnWidth(0, l.firstColumn);
  if (!wideLayout_)
    for (int c = 1; c < 7; ++c) grid_->setColumnWidth(c, 64);
  for (int i = 0; i < 3; ++i) {
    // Captions are centred over their values; two-line captions get the room of their lines.
    const int lines = l.captionHeights[i] > 14 ? 2 : 1;
    // Drawn for 16-pixel lines; a face with taller lines grows the caption upwards.
    const int height = lines * std::max(16, totalCaptions_[i]->fontMetrics().lineSpacing()) + 2;
    const int bottom = l.captionTops[i] - 3 + lines * 16 + 2;
    totalCaptions_[i]->setGeometry(l.valueLeft + (l.valueSize.width() - 96) / 2, bottom - height, 96, height);
    totalValues_[i]->setGeometry(QRect(QPoint(l.valueLeft, l.valueTops[i]), l.valueSize));
  }
  for (auto [button, place] : {std::pair{settingsButton_, l.settings}, {closeButton_, l.close}, {emblemButton_, l.emblem}}) {
    button->setGeometry(place);
    button->setIcon(ButtonPicture(button->property("symbol").toString(), place.size()));
    button->setIconSize(place.size());
  }
}

void LogWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient back(0, 0, 0, height());
  back.setColorAt(0, QColor(232, 240, 250));
  back.setColorAt(1, QColor(206, 221, 240));
  p.fillRect(rect(), back);
  const QRect strip(0, 0, width(), wideLayout_ ? 40 : 32);
  QLinearGradient title(strip.topLeft(), strip.bottomLeft());
  title.setColorAt(0, QColor(58, 108, 170));
  title.setColorAt(1, QColor(30, 70, 124));
  p.fillRect(strip, title);
  p.setPen(Qt::white);
  p.setFont(InterfaceFont(wideLayout_ ? 20 : 17, true));
  p.drawText(strip.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
  p.setPen(QPen(QColor(47, 84, 130), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void LogWindow::openMusicSettings() {
  if (!settings_) settings_ = new ConfigWindow(dm_, ConfigWindow::Mode::Music, this);
  ModalResponder::exec(settings_, {QStringLiteral("screen"), settings_->windowTitle(), QStringLiteral("music"), {}});
}

void LogWindow::closingStep() { releaseHandles(); }

void LogWindow::releaseHandles() {
  dm_.Cn1Table_rz.close();
  dm_.Cn1Table_rz.setIndexFieldNames({});
}
