// The sample back end as a program: exh_sample_backend [--port N] [--fixtures DIR] [--fixtures-over DIR | --long-texts]
//                                         [--faults SEED]
#include "samplebackend/SampleBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."), QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Folder of JSON fixtures."), QStringLiteral("dir"), SampleBackend::defaultFixturesDir()});
    parser.addOption({QStringLiteral("fixtures-over"), QStringLiteral("Folder of JSON fixtures standing over those."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("long-texts"), QStringLiteral("Names, companies and titles at realistic lengths.")});
    parser.addOption({QStringLiteral("faults"),
                      QStringLiteral("Answer like a broken server, in ways picked from the seed per request."),
                      QStringLiteral("seed")});
    // Prints the help or an error and ends the program itself on --help or an unknown option, so
    // the code below sees only known options.
    parser.process(app);

    // --long-texts wins when both are given; the --fixtures-over folder is then ignored.
    const QString over = parser.isSet(QStringLiteral("long-texts")) ? SampleBackend::longTextFixturesDir()
                                                                      : parser.value(QStringLiteral("fixtures-over"));
    SampleBackend backend(parser.value(QStringLiteral("fixtures")), over);
    if (parser.isSet(QStringLiteral("faults"))) {
        bool ok = false;
        // Without the check of ok, text such as "12x" would quietly become seed 0.
        const quint64 seed = parser.value(QStringLiteral("faults")).toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "sample back end: --faults needs a number\n");
            return 1;
        }
        // Set before start(), so that the first request already meets the faults.
        backend.setFaults(seed);
    }
    const int port = backend.start(parser.value(QStringLiteral("port")).toInt());
    if (port < 0) {
        std::fprintf(stderr, "sample back end: cannot listen on port %s\n", qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    std::printf("sample back end listening on %s\n", qPrintable(backend.baseUrl()));
    // Output to a pipe is normally buffered, and exec() below keeps running. Without the flush, a
    // program that started this one and waits for the address would not see the line, which
    // matters most with port 0, where it cannot know the port beforehand.
    std::fflush(stdout);
    return app.exec();
}
