// Sound and film files for the player's tests, made with gst-launch-1.0 once per run in a folder of their
// own: a 3-second WAV tone, a 2-second WebM (VP8) of the test pattern and a 2-second MP4 (AAC through the
// libav encoder). Played by the real backend; with no sound server in the test's private runtime folder its
// automatic audio sink falls back to a fake sink that keeps the clock, so playback advances in real time.
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace vexo::app::test {

struct MediaTestFiles {
    std::string wav;
    std::string webm;
    std::string mp4;
    // Empty when every file was made; else what failed.
    std::string failure;

    static const MediaTestFiles& shared()
    {
        static const MediaTestFiles files = make();
        return files;
    }

private:
    static std::string runGst(const QStringList& pipeline)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-q")} + pipeline);
        if (!process.waitForStarted(10'000)) {
            return "gst-launch-1.0 could not be started (gstreamer1.0-tools)";
        }
        process.waitForFinished(60'000);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return "gst-launch-1.0 " + pipeline.join(' ').toStdString() + ": " + process.readAll().toStdString();
        }
        return {};
    }

    static MediaTestFiles make()
    {
        static QTemporaryDir folder;
        MediaTestFiles files;
        const QString root = folder.path();
        files.wav = (root + "/tone.wav").toStdString();
        files.webm = (root + "/pattern.webm").toStdString();
        files.mp4 = (root + "/tone.mp4").toStdString();
        const QString wav = QStringLiteral(
            "audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 ! wavenc ! "
            "filesink location=%1").arg(QString::fromStdString(files.wav));
        const QString webm = QStringLiteral(
            "videotestsrc num-buffers=50 ! video/x-raw,width=320,height=180,framerate=25/1 ! vp8enc ! webmmux ! "
            "filesink location=%1").arg(QString::fromStdString(files.webm));
        const QString mp4 = QStringLiteral(
            "audiotestsrc num-buffers=87 samplesperbuffer=1024 ! audio/x-raw,rate=44100 ! avenc_aac ! mp4mux ! "
            "filesink location=%1").arg(QString::fromStdString(files.mp4));
        for (const QString& pipeline : {wav, webm, mp4}) {
            files.failure = runGst(pipeline.split(' ', Qt::SkipEmptyParts));
            if (!files.failure.empty()) {
                break;
            }
        }
        return files;
    }
};

} // namespace vexo::app::test
