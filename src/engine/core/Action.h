#pragma once
// The base of every per-pixel operation. An action is a pixel source: asked
// for a run of one row it computes its result there. The engine drives it
// row by row; the row pipeline blends the result with the ground pixels
// through the mask, the intensity, a compositing operator and a channel
// filter before the row is written back.
//
// Where the blend would keep the result as it is (intensity 1 or more, the
// Copy operator, no channel filter, every mask weight of the row 255), the
// pipeline leaves the ground unread and writes the result straight back.
// Then an action that accepts the destination's RGB8 layout (8-bit RGB
// without alpha, meshed or planar) computes the row as RGB8 pixels through
// getRGB8Pixel, read from and written to the bitmap as they are stored.
#include "raster/PixelDestination.h"

#include <memory>
#include <string>
#include <vector>

class ActionData;
class Layer;
class Mask;
class MutableIntensityMap;

class Action : public PixelSource {
 public:
  Action() = default;
  ~Action() override = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // --- hooks a subclass may override ---
  // Asked of a bare instance before an engine is made for the data: false
  // refuses the data (no job is made; the caller beeps). The base takes any.
  virtual bool canWorkWithData(const ActionData&) const { return true; }
  // Why canWorkWithData refuses the data, in words for the user (the
  // caller shows them in an alert); empty when the action takes the data or
  // a beep says enough.
  virtual std::string refusalReason(const ActionData&) const { return {}; }
  // True when every row's result depends only on the parameters and the
  // source, never on the rows computed before it in the same run (no
  // running error, random stream or accumulated state): such a run may be
  // cut into bands computed side by side, each by an instance of its own,
  // with the same result as one pass.
  virtual bool rowsAreIndependent() const { return false; }
  // Asked after preLaunchExecThread: how many rows above and below its own
  // a row's result reads of the source (0: its own row only); −1 when it
  // may read any row. The engine lets the saved tiles of rows no row left
  // to compute reaches leave memory. The base may read anywhere.
  virtual int sourceRowReach() const { return -1; }
  // Subclasses call the base version first, then read their own parameters.
  virtual void initWithEngineData(const std::shared_ptr<ActionData>& data);
  virtual void preLaunchMainThread();
  virtual void preLaunchExecThread();
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // Asked once a run, in preLaunchExecThread before the subclass's own
  // preparation, while the source is still the one set: true when the
  // action's getRGB8Pixel computes the same colours as getRGBAPixel for
  // bitmaps of that layout (a planar bitmap stores the colours of the RGBA
  // path premultiplied by the result's alpha: accept Planar only where
  // alpha stays 255). The base accepts none.
  virtual bool acceptsRGB8Layout(RGB8Layout) { return false; }
  // The source's RGB8 pixels; an action accepting a layout overrides it.
  // With wantsRow the pipeline hands it the source's RGB8 pixels.
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) override;
  virtual void brushDownAt(float x, float y);
  virtual void postEndExecThread();
  virtual void postEndMainThread();

  // --- forwarded to the source ---
  double dpi() override;
  int width() override;
  int height() override;
  bool isCMYKA() override;

  // Inclusive bounds in layer pixels of the area chosen by boundsType.
  void getBounds(int* minX, int* minY, int* maxX, int* maxY);
  void getLayerBounds(int* minX, int* minY, int* maxX, int* maxY);
  void getMarqueeBounds(int* minX, int* minY, int* maxX, int* maxY);
  void getDocumentBounds(int* minX, int* minY, int* maxX, int* maxY);
  double progressWeight() const;

  // --- Action(Private): wiring ---
  void setSource(std::shared_ptr<PixelSource> source);  // also the ground
  void setGround(std::shared_ptr<PixelSource> ground);
  void setDestination(std::shared_ptr<PixelDestination> destination);
  void setMask(std::shared_ptr<Mask> mask);
  void setLayer(std::shared_ptr<Layer> layer);
  void setIgnoreMask(bool value) { ignoreMask = value; }
  void setBrushMode(bool value) { brushMode = value; }
  // False makes every row take the general path: blended, through
  // straight pixels. Set before preLaunchExecThread; for comparisons.
  void setFastPathsAllowed(bool value) { fastPathsAllowed_ = value; }
  const std::shared_ptr<PixelSource>& getSource() const { return source; }
  const std::shared_ptr<PixelSource>& getGround() const { return ground; }
  const std::shared_ptr<PixelDestination>& getDestination() const { return destination; }
  const std::shared_ptr<Mask>& getMask() const { return mask; }
  const std::shared_ptr<Layer>& getLayer() const { return layer; }
  bool getIgnoreMask() const { return ignoreMask; }
  bool getBrushMode() const { return brushMode; }

  // --- Action(Private): row operations, only between preLaunchExecThread
  // and postEndExecThread ---
  virtual void compositeRow(int y);
  void maskRow(int y, MutableIntensityMap& map);
  void getCompositeRGBAPixel(RGBAPixel* pixels, int x, int y, int count);
  void getCompositeCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count);

  // --- Action(ActionCompositing): R changed in place from G ---
  void compositeRGBAadd(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAsub(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAmul(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAbrighter(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAdarker(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAdiff(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAsover(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAdover(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAsin(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAsout(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeRGBAdin(const RGBAPixel* g, RGBAPixel* r, int count);
  void compositeCMYKAadd(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAsub(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAmul(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAbrighter(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAdarker(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAdiff(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAsover(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAdover(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAsin(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAsout(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void compositeCMYKAdin(const CMYKAPixel* g, CMYKAPixel* r, int count);

  // --- Action(ActionFiltering): which channels of R survive ---
  void filterRGBAred(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAgreen(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAblue(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAhue(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAhuesat(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAsaturation(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAbrightness(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterRGBAluminosity(const RGBAPixel* g, RGBAPixel* r, int count);
  void filterCMYKAred(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAgreen(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAblue(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAhue(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAhuesat(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAsaturation(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAbrightness(const CMYKAPixel* g, CMYKAPixel* r, int count);
  void filterCMYKAluminosity(const CMYKAPixel* g, CMYKAPixel* r, int count);

  using RGBAKernel = void (Action::*)(const RGBAPixel*, RGBAPixel*, int);
  using CMYKAKernel = void (Action::*)(const CMYKAPixel*, CMYKAPixel*, int);
  // The kernel of a tag; null where the tag does nothing (Copy, All, unknown).
  static RGBAKernel rgbaCompositorForTag(int tag);
  static CMYKAKernel cmykaCompositorForTag(int tag);
  static RGBAKernel rgbaFilterForTag(int tag);
  static CMYKAKernel cmykaFilterForTag(int tag);

 protected:
  // The RGB8 layout the pipeline computes fully selected rows in, chosen in
  // preLaunchExecThread; None when every row goes through straight pixels.
  RGB8Layout chosenRGB8Layout() const { return rgb8Layout_; }

  std::shared_ptr<PixelSource> source;
  std::shared_ptr<PixelSource> ground;  // the same object as source unless set apart
  std::shared_ptr<PixelDestination> destination;
  std::shared_ptr<Mask> mask;
  std::shared_ptr<Layer> layer;
  std::vector<unsigned char> rowData, srcData, mskData;  // allocated once per run
  RGBAPixel* rowRGBA = nullptr;
  RGBAPixel* srcRGBA = nullptr;
  CMYKAPixel* rowCMYKA = nullptr;
  CMYKAPixel* srcCMYKA = nullptr;
  unsigned char* msk = nullptr;
  bool isCMYKA_ = false;
  bool wantsRow = false;
  bool ignoreMask = false;
  bool brushMode = false;
  int pixelsWide = 0, pixelsHigh = 0;
  int compositing = 6;
  int filtering = 11;
  int boundsType = 2;
  int intensity = 256;  // 1/256 units
  double aTime = 0, cTime = 0, fTime = 0, iTime = 0, mTime = 0, oTime = 0, rTime = 0, wTime = 0;
  int timeCount = 0;

 private:
  // Chosen once per run in preLaunchExecThread.
  void chooseKernels();
  // Reads the row's mask weights into msk; true when every one is 255 (no
  // mask reads none).
  bool readMask(int x, int y, int count);
  template <class Pixel>
  void compositeSpan(Pixel* pixels, int x, int y, int count, bool selected);
  void blendRGBA(const RGBAPixel* g, RGBAPixel* r, int count);
  void blendCMYKA(const CMYKAPixel* g, CMYKAPixel* r, int count);
  RGBAKernel rgbaCompositor_ = nullptr, rgbaFilter_ = nullptr;
  CMYKAKernel cmykaCompositor_ = nullptr, cmykaFilter_ = nullptr;
  bool fastPathsAllowed_ = true;
  // Fully selected rows keep the action's result untouched.
  bool keepsSelectedRows_ = false;
  // The destination's RGB8 layout when the action computes in it; None else.
  RGB8Layout rgb8Layout_ = RGB8Layout::None;
  // The source as it was when RGB8 was chosen (a subclass may put a cache
  // of straight pixels in front of it later): where RGB8 rows come from.
  std::shared_ptr<PixelSource> rgb8Source_;
};
