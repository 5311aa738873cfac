#pragma once
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Vec4.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "shared/Color.h"

namespace lumo {

// A shader plus named float, vector, colour and texture properties. Setting an existing property
// allocates nothing. "_MainTex" is the main texture, "_Color" the main colour (white by default).
class Material : public Asset {
public:
    // A null shader falls back to "Sprites/Default".
    static Material* Create(Shader* shader, std::string name = {});
    static Material* Create(const std::string& shaderName, std::string name = {});

    Shader* GetShader() const { return shader.Get(); }

    void SetFloat(const std::string& prop, float v);
    void SetVector(const std::string& prop, Vec4 v);
    void SetColor(const std::string& prop, Color c);
    void SetTexture(const std::string& prop, TextureBase* t);
    float GetFloat(const std::string& prop) const;        // 0 when unset
    Vec4 GetVector(const std::string& prop) const;        // zero when unset
    Color GetColor(const std::string& prop) const;        // white when unset
    TextureBase* GetTexture(const std::string& prop) const;
    bool HasProperty(const std::string& prop) const;

    void SetMainTexture(TextureBase* t) { SetTexture("_MainTex", t); }
    TextureBase* MainTexture() const { return GetTexture("_MainTex"); }

    enum class PropKind { Float, Vector, Texture };
    struct Property {
        std::string name;
        PropKind kind = PropKind::Float;
        Vec4 value;                    // a float uses x; a colour is (r, g, b, a)
        AssetRef<TextureBase> texture;
    };
    const std::vector<Property>& Properties() const { return props; }

private:
    Material(std::string name, Shader* s);
    Property& Slot(const std::string& prop, PropKind kind);
    const Property* Lookup(const std::string& prop) const;
    AssetRef<Shader> shader;
    std::vector<Property> props;
};

}  // namespace lumo
