// Entry of the data generator.
//   skarnel-datagen DIR                      write the whole data set into DIR
//   skarnel-datagen --preview DATA OUT       write contact sheets of the data in DATA
//   skarnel-datagen --icons DIR NAME         write the application icon (DIR/hicolor/.../NAME.png)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datagen/app_icon.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/preview.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--preview") == 0) return datagen::WritePreview(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) return datagen::WriteAppIcons(argv[2], argv[3]) ? 0 : 1;
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: skarnel-datagen DIR | skarnel-datagen --preview DATA OUT | skarnel-datagen --icons DIR NAME\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!datagen::WriteDataSet(argv[1])) return 1;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("skarnel-datagen: data written to %s in %.2f s\n", argv[1], s);
  return 0;
}
