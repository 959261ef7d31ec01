#pragma once
// The snapshot of one job that the scheduler panel lists. Each engine owns
// one and refreshes it on the main thread whenever it is asked for it.
#include <memory>
#include <string>

class Document;
class Engine;
class Layer;

class ThreadState {
 public:
  std::string title;
  std::string docName;
  Engine* engine = nullptr;      // not owned: the snapshot belongs to the engine
  std::shared_ptr<Layer> layer;  // the layer the job works on, while it runs
  Document* document = nullptr;  // not owned
  double progress = 0.0;
  bool abort = false;
  bool abortable = true;
  bool active = false;   // in its worker part
  bool nice = false;
  bool pauseable = true;
  bool paused = false;
  bool running = false;  // in its worker part and not paused
  bool excluded = false;
  bool isAction = false;  // progressive redraw applies
  int uniqueStamp = 0;
  int scanLine = 0;       // last row computed (actions)

  // By document name; equal names by stamp. Negative when this one comes first.
  int compare(const ThreadState& other) const;
};
