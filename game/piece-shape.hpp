#pragma once
// Placeholder: piece outlines arrive with the art pipeline.
