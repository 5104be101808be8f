# Front-end build: filled in by the front-end work.
