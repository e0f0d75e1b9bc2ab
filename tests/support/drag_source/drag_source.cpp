// A drag source for the whole-player tests: a small window titled "Cinelle drag source" whose
// left-button press starts a QDrag carrying the URLs given on its command line as
// text/uri-list (paths become file URLs), offering copy, move and link as a file manager does.
// The test drives it with xdotool: press on the window, move over the player, release. It
// prints "drag action: ACTION" each time the window under the pointer answers with another
// action (a target that takes the drag answers with one other than 0), and "drag finished:
// ACTION" when the drag is over; then it ends at once, as small drag tools do: the data cannot
// be read from it after the drop.

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(QList<QUrl> urls) : _urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("Cinelle drag source"));
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x20, 0xa0, 0x20));
        setPalette(palette);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(_urls);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("drag action: %d\n", static_cast<int>(action));
            std::fflush(stdout);
        });
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drag finished: %d\n", static_cast<int>(action));
        std::fflush(stdout);
        QApplication::quit();
    }

  private:
    QList<QUrl> _urls;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        urls << (argument.contains(QStringLiteral("://"))
                     ? QUrl(argument)
                     : QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()));
    }
    DragSource source(urls);
    source.setGeometry(0, 0, 160, 120);
    source.show();
    std::printf("drag source shown\n");
    std::fflush(stdout);
    return QApplication::exec();
}
