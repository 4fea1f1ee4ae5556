// DecodePicture over the Windows Imaging Component.
#include "platform/win32/picture.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <string>

namespace twilk {
namespace {

// Holds one reference to a COM object and releases it.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  // Releases the one reference held; a ComRef never filled holds null and releases nothing.
  ~ComRef() {
    if (object_ != nullptr) object_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return object_; }
  T* get() const { return object_; }
  // For a creating call to store its new reference into; use it on an empty ComRef only, since a
  // held object would be overwritten without its Release.
  T** out() { return &object_; }
  void** out_void() { return reinterpret_cast<void**>(&object_); }

 private:
  T* object_ = nullptr;
};

// COM for as long as one decode runs, on whatever thread calls it.
class ComScope {
 public:
  // Both S_OK and S_FALSE count as success and each needs its own CoUninitialize, which the
  // destructor makes only then.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  // A thread already in a multithreaded apartment answers RPC_E_CHANGED_MODE; WIC works there too.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// The code prints as eight hex digits, e.g. E_INVALIDARG gives "Invalid picture: no picture data
// (0x80070057)".
RunError PictureError(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
  return {error::kInvalidPicture, std::string("Invalid picture: ") + what + " (0x" + code + ")"};
}

}  // namespace

Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes) {
  // InitializeFromMemory takes a DWORD length, so larger inputs are refused before the cast could
  // truncate them.
  if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return PictureError("no picture data", E_INVALIDARG);
  ComScope com;
  if (!com.usable()) return PictureError("cannot start COM", com.result());

  // Declared after com, so every ComRef is destroyed, and releases its object, before COM is
  // uninitialised.
  ComRef<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.out_void());
  if (FAILED(hr)) return PictureError("cannot start the imaging component", hr);

  ComRef<IWICStream> stream;
  hr = factory->CreateStream(stream.out());
  // WIC only reads through the pointer; its signature merely lacks the const.
  if (SUCCEEDED(hr)) {
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  if (FAILED(hr)) return PictureError("cannot read the picture's bytes", hr);

  ComRef<IWICBitmapDecoder> decoder;
  // A null vendor lets WIC pick the codec from the bytes themselves.
  hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out());
  if (FAILED(hr)) return PictureError("cannot decode the picture", hr);
  ComRef<IWICBitmapFrameDecode> frame;
  hr = decoder->GetFrame(0, frame.out());
  if (FAILED(hr)) return PictureError("cannot decode the picture", hr);

  // 32bppBGR is B, G, R, unused in memory: 0x00RRGGBB once read as a little-endian word.
  ComRef<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(converter.out());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
  }
  if (FAILED(hr)) return PictureError("cannot convert the picture", hr);

  UINT width = 0;
  UINT height = 0;
  hr = converter->GetSize(&width, &height);
  if (FAILED(hr)) return PictureError("cannot read the picture's size", hr);
  // The width bound keeps the 4-byte stride inside int range: a width of 0x1FFFFFFF gives a stride
  // of 0x7FFFFFFC.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu) {
    return PictureError("the picture has no usable size", E_INVALIDARG);
  }
  auto buffer = PixelBuffer::Create(static_cast<int>(width), static_cast<int>(height));
  if (!buffer.ok()) return buffer.error();
  PixelBuffer& pixels = buffer.value();
  const UINT stride = width * 4;
  const std::size_t total = static_cast<std::size_t>(stride) * height;
  // CopyPixels takes the buffer size as a UINT: 40000 x 40000 needs 6,400,000,000 bytes, over
  // 4,294,967,295, so it is refused.
  if (total > 0xFFFFFFFFu) return error::OutOfMemory();
  hr = converter->CopyPixels(nullptr, stride, static_cast<UINT>(total), reinterpret_cast<BYTE*>(pixels.Row(0)));
  if (FAILED(hr)) return PictureError("cannot decode the picture", hr);
  // 32bppBGR leaves the fourth byte unspecified; clearing it gives every pixel 0x00RRGGBB.
  for (int y = 0; y < pixels.height(); ++y) {
    std::uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.width(); ++x) row[x] &= 0x00FFFFFFu;
  }
  return buffer;
}

}  // namespace twilk
