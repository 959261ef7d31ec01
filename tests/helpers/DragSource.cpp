// Stands in for another application in the acceptance suite: a window
// showing a picture that a real pointer drag (XTest) carries out as the
// picture file's bytes under its MIME type, as an image viewer would.
//   acceptance_dragsource FILE MIME-TYPE
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <cstdio>

namespace {

class Source : public QLabel {
 public:
  Source(QByteArray bytes, QString type) : bytes_(std::move(bytes)), type_(std::move(type)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance()) return;
    auto* data = new QMimeData;
    data->setData(type_, bytes_);
    // On the heap and left to Qt: the receiver asks for the data after the
    // drop, when exec has already returned.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("drag ended: %s\n", done == Qt::CopyAction ? "copied" : "refused");
    std::fflush(stdout);
  }

 private:
  QByteArray bytes_;
  QString type_;
  QPoint pressed_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) return 2;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  const QByteArray bytes = file.readAll();
  Source source(bytes, QString::fromLatin1(argv[2]));
  source.setWindowTitle(QStringLiteral("DragSource"));
  QPixmap picture;
  picture.loadFromData(bytes);
  source.setPixmap(picture);
  source.setFixedSize(160, 160);
  source.move(1300, 700);
  source.show();
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
