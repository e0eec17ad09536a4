// Sequential files in the current directory: fields, lines, end of file, names in any
// letter case, and the atomic rewrite.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.h"

namespace {

using runtime::ErrorCode;
using runtime_test::Text;

class Files : public Text {
 protected:
  void put(const std::string& name, const std::string& contents) {
    std::ofstream(dir() / name, std::ios::binary) << contents;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ErrorCode open_error(std::string_view name) {
    try {
      rt.open_input(name);
    } catch (const runtime::Error& e) {
      return e.code();
    }
    ADD_FAILURE() << "opened " << name;
    return ErrorCode::out_of_data;
  }
};

TEST_F(Files, ReadsLinesWhateverTheNameCaseAndLineEnds) {
  put("Spiele.dat", "Knusp,knusp\r\nSchach,schach\nletzte ohne Ende");
  runtime::InputFile f = rt.open_input("SPIELE.DAT");
  EXPECT_EQ(f.read_line(), "Knusp,knusp");
  EXPECT_EQ(f.read_line(), "Schach,schach");
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.read_line(), "letzte ohne Ende");
  EXPECT_TRUE(f.eof());
  EXPECT_THROW(f.read_line(), runtime::Error);
}

TEST_F(Files, ReadsFieldsAndNumbers) {
  put("KNUSPER.DAT", "Anna     ,  1200 , 3,2\r\n,-7.5\r\n\x1A garbage after the end mark");
  runtime::InputFile f = rt.open_input("knusper.dat");
  EXPECT_EQ(f.read_field(), "Anna     ");
  EXPECT_EQ(f.read_number(), 1200.0);
  EXPECT_EQ(f.read_number(), 3.0);
  EXPECT_EQ(f.read_number(), 2.0);
  EXPECT_EQ(f.read_field(), "");
  EXPECT_EQ(f.read_number(), -7.5);
  EXPECT_TRUE(f.eof());
  try {
    f.read_number();
    ADD_FAILURE();
  } catch (const runtime::Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::input_past_end);
  }
}

TEST_F(Files, AnEmptyFileIsAtItsEndAtOnce) {
  put("LEER.DAT", "");
  EXPECT_TRUE(rt.open_input("LEER.DAT").eof());
}

TEST_F(Files, OpeningFailuresAreTrappableErrors) {
  EXPECT_EQ(open_error("FEHLT.DAT"), ErrorCode::file_not_found);
  EXPECT_EQ(open_error("../etc/passwd"), ErrorCode::bad_file_name);
  EXPECT_EQ(open_error(""), ErrorCode::bad_file_name);
  EXPECT_THROW(rt.open_output("a/b"), runtime::Error);
  std::filesystem::remove_all(dir());
  EXPECT_EQ(open_error("SPIELE.DAT"), ErrorCode::disk_not_ready);
  try {
    rt.open_output("NEU.DAT");
    ADD_FAILURE();
  } catch (const runtime::Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::disk_not_ready);
  }
}

TEST_F(Files, AFileIsReplacedWholeWhenItIsClosed) {
  put("knusper.dat", "old\r\n");
  {
    runtime::OutputFile f = rt.open_output("KNUSPER.DAT");
    f.write("Anna");
    f.write_line(runtime::format_integer(1200));
    EXPECT_EQ(get("knusper.dat"), "old\r\n");  // nothing half-written meanwhile
    f.close();
    EXPECT_FALSE(f.is_open());
  }
  EXPECT_EQ(get("knusper.dat"), "Anna 1200 \r\n");
  // The existing file's name is kept; no second file appears.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Files, AFileThatIsNotClosedIsWrittenWhenItGoes) {
  {
    runtime::OutputFile f = rt.open_output("NEU.DAT");
    runtime::OutputFile moved = std::move(f);
    moved.write_line("eins");
  }
  EXPECT_EQ(get("NEU.DAT"), "eins\r\n");
}

TEST_F(Files, AFailedWriteLeavesTheOldFileAndReportsTheDisk) {
  put("KNUSPER.DAT", "old\r\n");
  runtime::OutputFile f = rt.open_output("KNUSPER.DAT");
  f.write_line("new");
  std::filesystem::permissions(
      dir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool can_still_write = ::access(dir().c_str(), W_OK) == 0;  // running as root
  if (!can_still_write) {
    EXPECT_THROW(f.close(), runtime::Error);
    EXPECT_EQ(get("KNUSPER.DAT"), "old\r\n");
  }
  std::filesystem::permissions(dir(), std::filesystem::perms::owner_all);
}

}  // namespace
