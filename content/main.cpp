// tankfall-content: writes every data file of the game into a folder.
//   tankfall-content DIR            the data files
//   tankfall-content --preview DIR  PNG pictures of the pictures and texture tiles
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "content.hpp"

int main(int argc, char** argv) {
    bool preview = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    // Just two forms pass: one argument that does not start with '-', or --preview and a folder. A
    // lone "--preview" therefore ends in the usage text with status 2 and does not become a folder
    // name.
    if (!(argc == 2 && argv[1][0] != '-') && !preview) {
        std::fprintf(stderr, "usage: %s DIR | --preview DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }

    content::Content c;
    content::make_textures(c);
    content::make_pictures(c);
    content::make_models(c);
    // Model previews need the textures and models made above, so those steps run in both modes;
    // sounds, texts and music go only into the data files.
    if (preview) {
        content::make_model_previews(c);
    } else {
        content::make_sounds(c);
        content::make_texts(c);
        content::make_music(c);
    }

    // A failed write is reported and counted but does not stop the loop; one or more failures make
    // the exit status 1.
    int failed = 0;
    if (preview) {
        for (const auto& p : c.previews)
            if (!content::write_png((dir / p.name).string(), p.picture, p.transparent)) {
                std::fprintf(stderr, "cannot write %s\n", p.name.c_str());
                ++failed;
            }
        std::printf("%zu preview pictures in %s\n", c.previews.size(), dir.c_str());
    } else {
        // Names may hold a subfolder such as "cd/", made here first. The comma discards
        // create_directories' result, which is false for a folder that already exists; a folder
        // that could not be made shows up when write_file fails.
        for (const auto& f : c.files)
            if (!(std::filesystem::create_directories((dir / f.name).parent_path(), ec), true) ||
                !content::write_file((dir / f.name).string(), f.bytes)) {
                std::fprintf(stderr, "cannot write %s\n", f.name.c_str());
                ++failed;
            }
        std::printf("%zu data files in %s\n", c.files.size(), dir.c_str());
    }
    return failed ? 1 : 0;
}
