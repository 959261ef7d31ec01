#pragma once
// The histogram pane: the main layer's histogram of one channel or of the
// colour channels, plain or cumulative, with minimum, maximum, mode and
// mean level in percent and the number of distinct colours.
#include <QObject>
#include <QStringList>

#include "ui/inspectors/InspectorClient.h"

class HistogramView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

class HistogramInspector : public QObject, public InspectorClient {
 public:
  static HistogramInspector& sharedInstance();
  HistogramInspector();

  QWidget* box() const { return insBox_; }
  HistogramView* histView() const { return histView_; }
  QComboBox* channelPopup() const { return channelPopup_; }
  QRadioButton* cumulativeCell(int tag) const { return cells_[tag]; }
  QLabel* field(int index) const { return fields_[index]; }  // min, max, mode, mean, colours

  // InspectorClient
  void update() override;
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  void clear();
  void changeChannel();
  void changeCummulative();

 private:
  void showStatistics();

  QWidget* insBox_ = nullptr;
  HistogramView* histView_ = nullptr;
  QComboBox* channelPopup_ = nullptr;
  QButtonGroup* cummulative_ = nullptr;
  QRadioButton* cells_[2] = {};
  QLabel* fields_[5] = {};
  QStringList rgbItems_, cmykItems_;
  bool filling_ = false;
};
