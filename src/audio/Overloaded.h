#pragma once

namespace kolibra {

/** Combines lambdas into one visitor for std::visit. */
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace kolibra
