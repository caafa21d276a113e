// Writes the chart library's reference scenes as 400 x 300 PNG images at
// 96 dots per inch: qb-chartscenes <folder> [scene ...]; with --pairs, the
// benchmark's charts of the 18 type and mode pairs (16 sets x 20 values) at
// 1920 x 1080, to compare two builds byte for byte:
// qb-chartscenes --pairs <folder>
#include "chart/cf_ChartView.h"
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // The platform must be chosen before the QGuiApplication is constructed, because its
    // constructor loads the platform plugin. A value already in the environment is kept; otherwise
    // "offscreen" lets the tool run without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const char* const usage = "usage: qb-chartscenes <folder> [scene ...] | --pairs <folder>\n";
    const bool pairs = argc >= 2 && std::strcmp(argv[1], "--pairs") == 0;
    // Dropping the option puts the folder at argv[1] in both modes: "--pairs out" leaves argc at 2
    // and argv[1] as "out". The checks below then serve both forms.
    if (pairs) {
        --argc;
        ++argv;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // A folder that looks like an option is a mistyped option, not a
    // folder to write into.
    if (argc < 2 || argv[1][0] == '-') {
        // Status 2 marks a wrong command line, while 1 marks a run that failed; help that was
        // asked for goes to stdout with status 0.
        std::fputs(usage, stderr);
        return 2;
    }
    if (!bf_QtDisplay::LoadFonts()) {
        std::fprintf(stderr, "qb-chartscenes: the DejaVu fonts are missing (package fonts-dejavu-core)\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "qb-chartscenes: cannot make %s\n", argv[1]);
        return 1;
    }
    if (pairs) {
        int failures = 0;
        for (const ChartPair& pair : ChartPairs()) {
            auto view = MakeSizedChart(pair.chartType, pair.displayMode, 16, 20);
            QImage image(1920, 1080, QImage::Format_RGB32);
            // 96 dots per inch is 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780.
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
            image.fill(Qt::white);
            {
                // The inner block ends the display's life before the image is saved, so nothing is
                // still drawing on the image by then.
                bf_QtDisplay display(image);
                PaintChart(*view, display);
            }
            const QString path = folder.filePath(QString::fromStdString(pair.name) + QStringLiteral("_1080.png"));
            if (!image.save(path, "PNG")) {
                // A failed write is counted and the loop goes on, so one bad path does not keep
                // the other pairs from being written.
                std::fprintf(stderr, "qb-chartscenes: cannot write %s\n", qPrintable(path));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
        }
        return failures ? 1 : 0;
    }
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i)
        names.push_back(argv[i]);
    if (names.empty())
        names = ChartSceneNames();
    int failures = 0;
    for (const std::string& name : names) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        bool known = false;
        {
            bf_QtDisplay display(image);
            // The result has to leave the block, since the image may be saved only after the
            // display is gone.
            known = DrawChartScene(name, display);
        }
        const QString path = folder.filePath(QString::fromStdString(name) + QStringLiteral(".png"));
        // A name that is not a scene leaves no file behind, but it makes the exit status 1 after
        // the remaining names are done.
        if (!known) {
            std::fprintf(stderr, "qb-chartscenes: no scene \"%s\"\n", name.c_str());
            ++failures;
        } else if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "qb-chartscenes: cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures ? 1 : 0;
}
