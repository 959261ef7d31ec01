// Opening a PostScript file that never ends rendering, as a user meets it:
// the open panel stays alive while Ghostscript runs, its Abort button ends
// the render at once, nothing is reported as failed, and the application
// goes on and quits.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "acceptance/AcceptanceSupport.h"

using namespace acceptance;

TEST(OpeningAcceptance, AbortEndsAPostScriptRenderAtOnce) {
  AcceptanceApp app;
  const QString eps = app.path("endless.eps");
  {
    QFile file(eps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n{ } loop\n");
  }
  ASSERT_TRUE(app.start({eps}));
  ASSERT_NE(app.waitForWindow("^Opening Files$", 15000), 0u) << "the open panel did not show";
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(app.clickElement("^Opening Files$", "push button", "Abort", 5000));
  EXPECT_TRUE(app.waitForNoWindow("^Opening Files$", 5000)) << "Abort did not end the render";
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(app.running());
  QThread::msleep(1500);  // the failure alert would come when the queue is done
  EXPECT_TRUE(app.windows("^Cannot Open$").empty()) << "a file the user stopped was reported as failed";
  EXPECT_TRUE(app.terminate());
}
