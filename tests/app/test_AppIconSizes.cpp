// The application icon the program compiles in: a drawing of every size a desktop asks for at
// a scale of 1 or 2, so that no title bar or switcher shows a blurred scaling.

#include "CMVQtDlg.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString kResources = QDir::cleanPath(QStringLiteral(VL_TEST_DATA_DIR "/../../../resources"));
}  // namespace

TEST(AppIconTest, EverySizeAtScalesOneAndTwoIsADrawingOfItsOwn)
{
    // The resource file's entries, laid out as the program sees them (":/vlurlredirector",
    // ":/vlurlredirector-32", ...).
    QFile qrc(kResources + QStringLiteral("/vlurlredirector.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString entries = QString::fromUtf8(qrc.readAll());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRegularExpression entry(QStringLiteral("<file alias=\"([^\"]+)\">([^<]+)</file>"));
    for (auto it = entry.globalMatch(entries); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ASSERT_TRUE(QFile::copy(kResources + QLatin1Char('/') + m.captured(2), dir.filePath(m.captured(1))))
            << m.captured(2).toStdString();
    }

    CMVQtDlg::mgAppIcon = QIcon();
    CMVQtDlg::mgAppIconFile = dir.filePath(QStringLiteral("vlurlredirector"));
    const QIcon& icon = CMVQtDlg::AppIcon();
    ASSERT_FALSE(icon.isNull());
    const bool scalable = QImageReader::supportedImageFormats().contains("svg");
    // Title bars (16, 32 at a scale of 2), task bars and switchers (32 to 128), the largest.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage shown =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown.size(), QSize(size, size));
        if (scalable)
            continue;  // drawn from the scalable picture
        const QString drawn =
            size == 16 ? QStringLiteral("/vlurlredirector.png") : QStringLiteral("/vlurlredirector-%1.png").arg(size);
        const QImage expected = QImage(kResources + drawn).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(expected.isNull()) << drawn.toStdString();
        EXPECT_TRUE(shown == expected) << "not the " << size << "-pixel drawing";
    }
    CMVQtDlg::mgAppIcon = QIcon();
    CMVQtDlg::mgAppIconFile.clear();
}
