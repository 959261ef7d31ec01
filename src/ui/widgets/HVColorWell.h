#pragma once
// A colour well: a button showing its colour's swatch; a click opens the
// colour dialog on it. Fits the settings helpers' colour-well shape
// (color(), setColor()).
#include <QPushButton>

#include <functional>
#include <optional>

#include "platform/Color.h"

class HVColorWell : public QPushButton {
 public:
  explicit HVColorWell(QWidget* parent = nullptr, const Color& color = Color::whiteColor());

  Color color() const { return color_; }
  // Nil leaves the well as it is.
  void setColor(const std::optional<Color>& color);
  void setOnChange(std::function<void(const Color&)> onChange) { onChange_ = std::move(onChange); }
  // The colour dialog, with alpha, on `initial`; nil when cancelled.
  static std::optional<Color> runColorPanel(const Color& initial, QWidget* parent, const QString& title = {});

 private:
  void choose();

  Color color_;
  std::function<void(const Color&)> onChange_;
};
