"""Local stand-in for the product's personal server, for tests and the demo run."""
