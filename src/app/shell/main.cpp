// The executable: the application object and its run. Files given on the
// command line are opened, or handed to the instance that already runs.
#include <QFileInfo>

#include <string>
#include <vector>

#include "app/shell/Orvella3.h"

int main(int argc, char** argv) {
  Orvella3::initialize();
  Orvella3 application(argc, argv);
  std::vector<std::string> files;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i)
    files.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());
  if (!files.empty() && Orvella3::forwardToRunningInstance(files)) return 0;
  for (const std::string& path : files) application.openFile(path);
  return application.run();
}
