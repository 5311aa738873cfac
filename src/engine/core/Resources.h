#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/TextRequest.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"

namespace lumo {

// Resources by name from the assets folder: LUMO_ASSETS_DIR in the environment, else the first
// of ../assets (a build folder) and ../share/<package>/assets (an installed package) beside the
// running program, else ./assets with a warning; the browser's is /assets in the page. Optional
// art and audio may be absent: the loaders return null without complaint when no file exists,
// and log when a file exists but cannot be read. Results are cached.
namespace Resources {

const std::string& Root();
void SetRoot(std::string dir);

// A file's whole text, e.g. ReadText("config/x.json").
std::optional<std::string> ReadText(const std::string& relativePath);
bool Exists(const std::string& relativePath);
// The same read on a worker thread, answered within timeoutMs (see TextRequest).
std::shared_ptr<TextRequest> RequestText(const std::string& relativePath, int timeoutMs);

// "Shaders/LumoAdd" -> Shaders/LumoAdd.shader.
Shader* LoadShader(const std::string& name);
// "Art/bg" -> Art/bg.png, as a bilinear texture.
Texture* LoadTexture(const std::string& name);
// The whole texture, pivot in the centre, 100 pixels per unit.
Sprite* LoadSprite(const std::string& name);
// "Audio/boom" -> Audio/boom.wav (PCM 8/16-bit or float, any rate, mixed down to mono).
AudioClip* LoadAudioClip(const std::string& name);

void ResetForTests();

}  // namespace Resources
}  // namespace lumo
