/*
 * Keeps a material's properties in one flat list, searched from the front by exact name. Setters
 * go through Slot, which finds or appends an entry; getters go through Lookup, which adds nothing,
 * so reading an unset name leaves the material unchanged.
 */
#include "engine/gfx/Material.h"

namespace lumo {

Material::Material(std::string n, Shader* s) : Asset(std::move(n)), shader(s) {}

Material* Material::Create(Shader* s, std::string name) {
    if (!s) s = Shader::Find("Sprites/Default");
    return Register(std::unique_ptr<Material>(new Material(std::move(name), s)));
}

Material* Material::Create(const std::string& shaderName, std::string name) {
    return Create(Shader::Find(shaderName), std::move(name));
}

Material::Property& Material::Slot(const std::string& prop, PropKind kind) {
    for (Property& p : props) {
        if (p.name == prop) {
            // The kind follows the latest setter, but the other payload stays: a texture name
            // later set as a float still holds its texture reference, which GetTexture hides by
            // checking the kind.
            p.kind = kind;
            return p;
        }
    }
    props.push_back({prop, kind, {}, {}});
    // This reference lasts only until the next push_back, so setters write through it at once.
    return props.back();
}

const Material::Property* Material::Lookup(const std::string& prop) const {
    for (const Property& p : props)
        if (p.name == prop) return &p;
    return nullptr;
}

void Material::SetFloat(const std::string& prop, float v) { Slot(prop, PropKind::Float).value = {v, 0, 0, 0}; }
void Material::SetVector(const std::string& prop, Vec4 v) { Slot(prop, PropKind::Vector).value = v; }
void Material::SetColor(const std::string& prop, Color c) { Slot(prop, PropKind::Vector).value = {c.r, c.g, c.b, c.a}; }
void Material::SetTexture(const std::string& prop, TextureBase* t) { Slot(prop, PropKind::Texture).texture = t; }

float Material::GetFloat(const std::string& prop) const {
    const Property* p = Lookup(prop);
    // The kind is not checked: on a colour this returns its red component.
    return p ? p->value.x : 0.0f;
}

Vec4 Material::GetVector(const std::string& prop) const {
    const Property* p = Lookup(prop);
    return p ? p->value : Vec4{};
}

Color Material::GetColor(const std::string& prop) const {
    const Property* p = Lookup(prop);
    return p ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : Color{1, 1, 1, 1};
}

TextureBase* Material::GetTexture(const std::string& prop) const {
    const Property* p = Lookup(prop);
    return p && p->kind == PropKind::Texture ? p->texture.Get() : nullptr;
}

bool Material::HasProperty(const std::string& prop) const { return Lookup(prop) != nullptr; }

}  // namespace lumo
