#pragma once
// The item factory: archived objects whose class is known only from the archive
// (the scene of a slide, the slides of the show, the layers of a slide) are stored
// under their class name; a registry maps the name to a factory that creates an
// empty object of that class and lets it read its fields with the stored version.
//
// Registering is explicit: each library that holds archived classes has one
// function that lists them, e.g.
//
//   void RegisterParticleLayers() {
//     RegisterLayer<DS_SparkleConstructor>(DS_SparkleConstructor::kClassName);
//     ...
//   }
//
// and RegisterProjectClasses (show/project_classes.h) calls every one of them.
// Programs call it before they read a project, so the set of classes is written
// down in one place and no registration depends on what the linker keeps.
//
// The class needs a default constructor that sets its defaults and a member
// `void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version)` that reads its own
// fields and its ancestors' sections (see "Sections" below).
//
// Sections: an object is stored as one section per archived class of its chain,
// most-derived first. Each section is an item header (class name, that class's own
// version) and that class's fields. A class's ReadItem reads its own fields (those
// added later only when its version is high enough; a newer version than it knows is
// read with the newest layout) and, at its fixed place among them, reads its nearest
// archived ancestor's section with
//
//   Base::ReadItem(stream, ReadItemHeader(stream).version);
//
// Its Write mirrors that with WriteItemHeader and Base::Write.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "archive/ds_string.h"
#include "archive/iof_stream.h"
#include "archive/item.h"

namespace tl {

class DS_ABObj_Constructor;
class DS_2D_Light;
class DS_SlideContainer;

// Factories have no data and live as static objects for the whole process; they
// are never destroyed through the interface, hence the protected destructors.

// Creates a layer of the registered class.
class IOF_Virtual_Reader {
 public:
  using Product = DS_ABObj_Constructor;
  virtual std::unique_ptr<DS_ABObj_Constructor> Create(DS_IOF_Virtual& stream, std::uint32_t version) const = 0;

 protected:
  constexpr IOF_Virtual_Reader() = default;
  IOF_Virtual_Reader(const IOF_Virtual_Reader&) = default;
  IOF_Virtual_Reader& operator=(const IOF_Virtual_Reader&) = default;
  ~IOF_Virtual_Reader() = default;
};

template <class T>
class IOF_Virtual_ReaderT final : public IOF_Virtual_Reader {
 public:
  using Interface = IOF_Virtual_Reader;
  constexpr IOF_Virtual_ReaderT() = default;

  std::unique_ptr<DS_ABObj_Constructor> Create(DS_IOF_Virtual& stream, std::uint32_t version) const override {
    auto item = std::make_unique<T>();
    item->ReadItem(stream, version);
    return item;
  }
};

// Creates a Base (or a class derived from it) of the registered class.
template <class Base>
class IOF_Virtual_ReaderII {
 public:
  using Product = Base;
  virtual std::unique_ptr<Base> Create(DS_IOF_Virtual& stream, std::uint32_t version) const = 0;

 protected:
  constexpr IOF_Virtual_ReaderII() = default;
  IOF_Virtual_ReaderII(const IOF_Virtual_ReaderII&) = default;
  IOF_Virtual_ReaderII& operator=(const IOF_Virtual_ReaderII&) = default;
  ~IOF_Virtual_ReaderII() = default;
};

template <class T, class Base>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<Base> {
 public:
  using Interface = IOF_Virtual_ReaderII<Base>;
  constexpr IOF_Virtual_ReaderT_II() = default;

  std::unique_ptr<Base> Create(DS_IOF_Virtual& stream, std::uint32_t version) const override {
    auto item = std::make_unique<T>();
    item->ReadItem(stream, version);
    return item;
  }
};

// Class name to factory. std::u16string orders by char16_t, an unsigned type, so
// names compare code unit by code unit as unsigned 16-bit values and a proper prefix
// orders before the longer name.
template <class Factory>
class ClassRegistry {
 public:
  // Inserts the name, or replaces the factory already registered under it.
  void Register(ds_string name, const Factory& factory) { entries_.insert_or_assign(std::move(name), &factory); }
  // Exact, case-sensitive match; null when the name is not registered.
  const Factory* Find(const ds_string& name) const {
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second;
  }
  // The registered names in key order, for diagnostics.
  std::vector<ds_string> Names() const {
    std::vector<ds_string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::map<ds_string, const Factory*> entries_;
};

using SceneFactory = IOF_Virtual_ReaderII<DS_2D_Light>;
using SlideFactory = IOF_Virtual_ReaderII<DS_SlideContainer>;
using LayerFactory = IOF_Virtual_Reader;

// The three registries of the process, each created on first use and filled by
// the registration functions before a project is read.
ClassRegistry<SceneFactory>& SceneRegistry();
ClassRegistry<SlideFactory>& SlideRegistry();
ClassRegistry<LayerFactory>& LayerRegistry();

// Adds the class's static factory to `registry` under `name`, once per class (the
// class's registration flag, so that registering everything again changes
// nothing); a later registration of the same name by another class replaces the
// entry. Returns true.
template <class ConcreteFactory>
bool RegisterClass(ClassRegistry<typename ConcreteFactory::Interface>& registry, std::u16string_view name) {
  static constinit const ConcreteFactory factory{};
  static bool registered = false;
  if (!registered) {
    registry.Register(ds_string(name), factory);
    registered = true;
  }
  return registered;
}

template <class T>
bool RegisterScene(std::u16string_view name) {
  return RegisterClass<IOF_Virtual_ReaderT_II<T, DS_2D_Light>>(SceneRegistry(), name);
}
template <class T>
bool RegisterSlide(std::u16string_view name) {
  return RegisterClass<IOF_Virtual_ReaderT_II<T, DS_SlideContainer>>(SlideRegistry(), name);
}
template <class T>
bool RegisterLayer(std::u16string_view name) {
  return RegisterClass<IOF_Virtual_ReaderT<T>>(LayerRegistry(), name);
}

// Reads one polymorphic item: its header, then, when the name is registered, the
// object that its factory creates and reads with the stored version. An unknown
// name gives nothing, is reported to the stream, and leaves the stream right after
// the version: the format has no item lengths, so what follows cannot be trusted.
template <class Factory>
std::unique_ptr<typename Factory::Product> ReadRegistered(DS_IOF_Virtual& stream,
                                                          const ClassRegistry<Factory>& registry) {
  const ItemHeader header = ReadItemHeader(stream);
  const Factory* factory = registry.Find(header.className);
  if (factory == nullptr) {
    stream.ReportUnknownClass(header.className);
    return nullptr;
  }
  return factory->Create(stream, header.version);
}

// ReadRegistered over the three registries. Returning a std::unique_ptr of a class
// needs the class complete where the function is defined (the compiler may have to
// destroy the result), and the three base classes live in libraries above this one.
// So each is declared here and defined, as one line calling ReadRegistered, in the
// source of its base class: ReadScene beside DS_2D_Light, ReadSlide beside
// DS_SlideContainer, ReadLayer beside DS_ABObj_Constructor.
std::unique_ptr<DS_2D_Light> ReadScene(DS_IOF_Virtual& stream);
std::unique_ptr<DS_SlideContainer> ReadSlide(DS_IOF_Virtual& stream);
std::unique_ptr<DS_ABObj_Constructor> ReadLayer(DS_IOF_Virtual& stream);

}  // namespace tl
