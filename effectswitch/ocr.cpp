/*
 * Reads the text beside a badge. ocr cuts and enlarges the strip with ocr_image, writes it as a
 * PNG next to the script in a fresh folder, runs the script in PowerShell and tidies what it
 * printed. Exceptions end as an empty string, so a caller cannot tell a failure from a strip
 * without text.
 */
#include "effectswitch/ocr.hpp"

#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/files.hpp"
#include "common/folders.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"
#include "common/tempdir.hpp"
#include "platform/system.hpp"

namespace effectswitch {

namespace pf = ox::platform;

// The $null lines load the WinRT types by naming them. PowerShell has no await for WinRT
// operations, so the script finds by reflection the generic AsTask with one IAsyncOperation
// parameter; Await binds it to the result type and blocks until done, as each step needs the
// result of the one before.
const std::string_view OCR_PS = R"(
param($p)
Add-Type -AssemblyName System.Runtime.WindowsRuntime
$null = [Windows.Media.Ocr.OcrEngine, Windows.Foundation, ContentType = WindowsRuntime]
$null = [Windows.Graphics.Imaging.BitmapDecoder, Windows.Foundation, ContentType = WindowsRuntime]
$null = [Windows.Storage.StorageFile, Windows.Foundation, ContentType = WindowsRuntime]
$asTask = ([System.WindowsRuntimeSystemExtensions].GetMethods() | Where-Object { $_.Name -eq 'AsTask' -and $_.GetParameters().Count -eq 1 -and $_.GetParameters()[0].ParameterType.Name -eq 'IAsyncOperation`1' })[0]
function Await($op, [Type]$type) { $task = $asTask.MakeGenericMethod($type).Invoke($null, @($op)); $task.Wait() | Out-Null; $task.Result }
$file = Await ([Windows.Storage.StorageFile]::GetFileFromPathAsync($p)) ([Windows.Storage.StorageFile])
$stream = Await ($file.OpenAsync([Windows.Storage.FileAccessMode]::Read)) ([Windows.Storage.Streams.IRandomAccessStream])
$decoder = Await ([Windows.Graphics.Imaging.BitmapDecoder]::CreateAsync($stream)) ([Windows.Graphics.Imaging.BitmapDecoder])
$bitmap = Await ($decoder.GetSoftwareBitmapAsync()) ([Windows.Graphics.Imaging.SoftwareBitmap])
$engine = [Windows.Media.Ocr.OcrEngine]::TryCreateFromUserProfileLanguages()
$result = Await ($engine.RecognizeAsync($bitmap)) ([Windows.Media.Ocr.OcrResult])
Write-Output $result.Text
)";

namespace {

// A new folder of this call's own in the system's temporary folder; removed
// with its files when the call ends.
class WorkFolder {
 public:
  WorkFolder() : path_(ox::make_temp_folder("ox_ocr_")) {}
  ~WorkFolder() { ox::remove_tree(path_); }
  // A copy's destructor would remove the folder while the other object still uses it.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  std::string file(const char* name) const { return ox::path_join(path_, name); }

 private:
  std::string path_;
};

// Windows PowerShell writes redirected output in the console's OEM code page.
std::string read_text(const std::string& out) {
  std::string text = pf::MultiByteToWideChar(pf::GetOEMCP(), out), lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair and a lone CR each become one LF: "a\r\nb\rc" gives "a\nb\nc".
    if (text[i] == '\r') {
      lines.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines.push_back(text[i]);
    }
  }
  return std::string(ox::strip_ws(lines));
}

}  // namespace

cv::Mat ocr_image(const cv::Mat& gray, int gx, Band band) {
  // band.last is inclusive, hence the + 1. Each end is clamped to no less than its start, so a
  // band outside the image gives an empty strip, not a reversed range.
  int y0 = std::clamp(band.first, 0, gray.rows), y1 = std::clamp(band.last + 1, y0, gray.rows);
  int x0 = std::clamp(gx + 45, 0, gray.cols), x1 = std::clamp(gx + 440, x0, gray.cols);
  cv::Mat strip = gray(cv::Range(y0, y1), cv::Range(x0, x1)), big, framed;
  // An empty strip makes resize throw, which ocr turns into "". A full strip of 20 rows by 395
  // columns becomes 60 by 1185 here, and 120 by 1245 with the frame.
  cv::resize(strip, big, cv::Size(), 3, 3, cv::INTER_CUBIC);
  // Inverted before the border is added; the other way round the white frame would turn black.
  cv::bitwise_not(big, big);
  cv::copyMakeBorder(big, framed, 30, 30, 30, 30, cv::BORDER_CONSTANT, cv::Scalar(255));
  return framed;
}

std::string ocr(const cv::Mat& gray, int gx, Band band) {
  try {
    // Lives until the end of the try block, so both files exist for as long as PowerShell runs.
    WorkFolder folder;
    cv::Mat image = ocr_image(gray, gx, band);
    std::string png = folder.file("ox_row.png"), script = folder.file("ox_row.ps1");
    // Encoded here and written by path as UTF-8: OpenCV opens files by ANSI
    // names on Windows.
    std::vector<uchar> encoded;
    if (!cv::imencode(".png", image, encoded)) return "";
    ox::write_synced(png, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
    ox::write_synced(script, OCR_PS);
    // By its full path: a name would be searched for in the current folder
    // first, where any program of that name would run instead.
    std::string system32 = pf::GetSystemDirectoryW();
    if (system32.empty()) return "";
    std::string powershell = ox::path_join(system32, "WindowsPowerShell", "v1.0", "powershell.exe");
    ox::RunOptions options;
    options.timeout = ocr_timeout_s;
    // -NoProfile keeps anything a user's profile script prints out of the result; -ExecutionPolicy
    // Bypass lets the script file run where the default policy refuses scripts.
    auto result = ox::run({powershell, "-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script, png}, options);
    return read_text(result.out);
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace effectswitch
