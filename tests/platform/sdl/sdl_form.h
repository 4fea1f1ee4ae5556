// Form: the forms loop on the SDL port as the in-process tests and the fuzzer hold it, with the
// reporter of the fatal path given for each Run so that a test can record what it shows.
#pragma once

#include <memory>

#include "forms/form_loop.h"
#include "platform/sdl/fatal_box.h"
#include "platform/sdl/port.h"
#include "platform/sdl/test_form.h"

namespace twilk::testing {

class Form {
 public:
  // Builds the surface from the description, opens the window and shows it with its picture.
  static Result<std::unique_ptr<Form>> Create(const FormDescription& description);

  // Handles events until the window is closed (0) or an error takes the fatal-error path (1, once
  // `reporter` has shown it). May be called again after a close.
  int Run(const ClickHandler& on_click, FatalErrorReporter& reporter);

  SDL_Window* window() const { return port_.window(); }
  const RasterSurface& surface() const { return loop_->surface(); }

 private:
  // Stands in for the reporter each Run is given.
  class ReporterOfTheRun final : public FatalErrorReporter {
   public:
    void Show(std::string_view title, std::string_view message, SDL_Window* parent,
              std::span<const IconImage> icon) override {
      if (reporter != nullptr) reporter->Show(title, message, parent, icon);
    }
    FatalErrorReporter* reporter = nullptr;
  };

  Form() : port_(reporter_) {}

  ReporterOfTheRun reporter_;
  TestResources resources_;
  SdlPort port_;
  std::unique_ptr<FormLoop> loop_;
};

}  // namespace twilk::testing
