#pragma once

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A private CUPS print server with one printer whose device writes each job's document, title and options to files:
// printing for real, without touching the machine's own print system. Point the process at it (CUPS_SERVER) before the
// first printer lookup.
class CupsFilePrinter {
 public:
  ~CupsFilePrinter() {
    m_server.terminate();
    m_server.waitForFinished(5000);
  }

  QString socketPath() const { return m_dir.filePath("run/cups.sock"); }
  QString outputPath() const { return m_dir.filePath("out/job.pdf"); }
  QString jobTitle() const { return jobFile(".title"); }
  // The job's options as the print system hands them to the printer ("media=... copies=...").
  QString jobOptions() const { return jobFile(".options"); }

  // Starts the server and adds the printer; false (with the reason in `error`) when it cannot.
  bool start(const QString& printerName, QString* error) {
    const QDir root(m_dir.path());
    for (const char* folder : {"run", "out", "spool", "cache", "state", "log", "ppd", "bin/backend"})
      root.mkpath(folder);
    // The backend runs as the unprivileged print user when the server runs as root.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup);
    QFile::setPermissions(root.filePath("out"), QFileDevice::Permissions(0x7777));
    QFile::link("/usr/lib/cups/daemon", root.filePath("bin/daemon"));
    QFile::link("/usr/lib/cups/filter", root.filePath("bin/filter"));
    write("bin/backend/jobfile",
          "#!/bin/sh\n"
          "[ $# -eq 0 ] && { echo 'direct jobfile \"Unknown\" \"Job file\"'; exit 0; }\n"
          "umask 022\n"
          "out=\"${DEVICE_URI#jobfile:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
          "printf '%s' \"$3\" > \"$out.title\"\n"
          "printf '%s' \"$5\" > \"$out.options\"\n"
          "mv \"$out.part\" \"$out\"\n",
          0x755);
    write("cupsd.conf",
          QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
              .arg(socketPath())
              .toUtf8(),
          0x644);
    QString files = QStringLiteral(
                        "ServerRoot %1\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\nTempDir %1/spool\n"
                        "ServerBin %1/bin\nDataDir /usr/share/cups\nDocumentRoot /usr/share/cups/doc-root\n"
                        "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                        "FileDevice Yes\n")
                        .arg(m_dir.path());
    if (geteuid() == 0) {
      files += "SystemGroup root\n";
    } else {
      const QString user = qEnvironmentVariable("USER", "nobody");
      files += QStringLiteral("User %1\nSystemGroup %2\n").arg(user, QString::number(getegid()));
    }
    write("cups-files.conf", files.toUtf8(), 0x644);

    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start("/usr/sbin/cupsd",
                   {"-f", "-c", root.filePath("cupsd.conf"), "-s", root.filePath("cups-files.conf")});
    if (!m_server.waitForStarted(5000) || !QTest::qWaitFor([&] { return QFile::exists(socketPath()); }, 10000)) {
      *error = "cupsd did not start: " + QString::fromUtf8(m_server.readAll());
      return false;
    }
    if (!admin("lpadmin", {"-p", printerName, "-E", "-v", "jobfile:" + outputPath()}, error)) {
      *error = "lpadmin failed: " + *error;
      return false;
    }
    return true;
  }

  // Runs one of the print system's administration tools (/usr/sbin) against this server; false when it failed.
  bool admin(const QString& tool, const QStringList& arguments, QString* output = nullptr) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CUPS_SERVER", socketPath());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("/usr/sbin/" + tool, arguments);
    const bool done =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) *output = QString::fromUtf8(process.readAll());
    return done;
  }

 private:
  QString jobFile(const QString& suffix) const {
    QFile file(outputPath() + suffix);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  void write(const QString& name, const QByteArray& content, int mode) {
    QFile file(QDir(m_dir.path()).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    file.close();
    QFile::setPermissions(file.fileName(), QFileDevice::Permissions(mode | (mode & 0x700) << 4));
  }

  QTemporaryDir m_dir;
  QProcess m_server;
};
